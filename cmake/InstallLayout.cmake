# Where an installed tree keeps its parts. The programs find the rest of the
# tree from their own folder at run time through the relative paths of the
# generated InstallLayout.h (platform/InstallTree.h), so a tree installed
# with any prefix, or unpacked from the package, works where it lands.
include(GNUInstallDirs)

set(TSG_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/tushuguan/modules)
set(TSG_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tushuguan)
foreach(dir CMAKE_INSTALL_BINDIR TSG_INSTALL_MODULEDIR TSG_INSTALL_DATADIR)
    if(IS_ABSOLUTE "${${dir}}")
        message(FATAL_ERROR "${dir} must be relative to the install prefix (the tree is relocatable)")
    endif()
endforeach()
file(RELATIVE_PATH TSG_MODULEDIR_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${TSG_INSTALL_MODULEDIR})
file(RELATIVE_PATH TSG_DATADIR_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${TSG_INSTALL_DATADIR})

set(TSG_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in ${TSG_GENERATED_DIR}/InstallLayout.h @ONLY)
