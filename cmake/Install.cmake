# What `cmake --install` and the package put where (cmake/InstallLayout.cmake).
install(TARGETS tushuguan tushuguan-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tsg_excel tsg_camera tsg_download tsg_z3950 tsg_charts tsg_print
    LIBRARY DESTINATION ${TSG_INSTALL_MODULEDIR})
# What a new home starts with, read by the installation tool. The .keep
# markers only carry empty folders in git; the folders themselves are kept.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/home DESTINATION ${TSG_INSTALL_DATADIR}
    PATTERN .keep EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tushuguan.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tushuguan.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# `cmake --install` and cpack install what was built; they never start a
# build of their own (the build comes first: scripts/build.sh).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
