# Every dependency is a Debian package; scripts/deps.sh installs them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Sql PrintSupport Charts
    Multimedia MultimediaWidgets Network Xml Test)
# The bulk insert and the whole-table reads call the SQLite library under the
# Qt driver (the same library, which the driver links too).
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_library(SODIUM_LIBRARY sodium HINTS ${SODIUM_LIBRARY_DIRS} REQUIRED)
# The settings cipher (AES); Qt's D-Bus already loads it into every program.
pkg_check_modules(GCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
pkg_check_modules(YAZ REQUIRED IMPORTED_TARGET yaz)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(ORCUS REQUIRED IMPORTED_TARGET liborcus-0.17)
pkg_check_modules(IXION REQUIRED IMPORTED_TARGET libixion-0.17)

# zint ships neither pkg-config nor CMake files.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(Zint::Zint UNKNOWN IMPORTED)
set_target_properties(Zint::Zint PROPERTIES IMPORTED_LOCATION ${ZINT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})

# orcus' pkg-config file leaves out the spreadsheet model library.
find_library(ORCUS_MODEL_LIBRARY orcus-spreadsheet-model-0.17 REQUIRED)

# The sonames of the C libraries the program links, which its NEEDED entries
# must name (tests/structure/needed.py).
function(tsg_soname var library)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
    if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "No soname in ${library}")
    endif()
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
tsg_soname(TSG_SQLITE_SONAME ${SQLite3_LIBRARY})
tsg_soname(TSG_SODIUM_SONAME ${SODIUM_LIBRARY})
tsg_soname(TSG_ZINT_SONAME ${ZINT_LIBRARY})
