nb_bench(bench_graphics LIBS nb_graphics)
