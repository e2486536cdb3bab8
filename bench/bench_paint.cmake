nb_bench(bench_paint LIBS nb_shell nb_nbreg)
add_dependencies(bench_paint nb_language_enu nb_graphics_vga)
target_compile_definitions(bench_paint PRIVATE NB_BENCH_LANGUAGE_LIBRARY="${NB_LANGUAGE_LIBRARY_ENU}"
                                               NB_BENCH_GRAPHICS_LIBRARY_VGA="${NB_GRAPHICS_LIBRARY_VGA}")
