nb_bench(bench_weather_values LIBS nb_weatherdata nb_nbreg)
target_compile_definitions(bench_weather_values PRIVATE NB_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
