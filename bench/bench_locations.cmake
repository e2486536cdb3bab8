nb_bench(bench_locations LIBS nb_weatherdata nb_nbreg)
target_compile_definitions(bench_locations PRIVATE NB_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
