nb_bench(bench_shell LIBS nb_shell nb_nbreg)
