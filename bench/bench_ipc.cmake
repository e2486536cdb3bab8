nb_bench(bench_ipc LIBS nb_platform_ipc)
