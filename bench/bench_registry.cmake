nb_bench_if(bench_registry LIBS nb_core PkgConfig::SQLITE3)
