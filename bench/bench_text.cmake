nb_bench(bench_text LIBS nb_core)
