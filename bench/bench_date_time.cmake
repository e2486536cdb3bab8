nb_bench(bench_date_time LIBS nb_core)
