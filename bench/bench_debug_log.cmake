nb_bench_if(bench_debug_log LIBS nb_core)
