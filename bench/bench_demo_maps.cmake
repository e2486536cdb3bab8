nb_bench(bench_demo_maps LIBS nb_nbupdater)
