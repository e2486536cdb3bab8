nb_bench(bench_win LIBS nb_platform_win)
