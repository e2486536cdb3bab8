nb_bench(bench_gdi LIBS nb_platform_gdi)
