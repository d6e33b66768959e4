# Debian packages of the project (cpack -G DEB, run by scripts/package). The version is the
# project's own; the shared-library dependencies come from the binaries through dpkg-shlibdeps.
# What the binaries load by name at run time (Qt's SQL and platform plugins, the module for the
# demo host) is declared by hand.
set(CPACK_PACKAGE_NAME juntamesa)
set(CPACK_PACKAGE_VENDOR "JuntaMesa")
set(CPACK_PACKAGE_CONTACT "JuntaMesa <juntamesa@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "table-grouping screen of a restaurant point-of-sale")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL module dev cli host data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(deb_version "${PROJECT_VERSION}-1")

set(CPACK_DEBIAN_MODULE_PACKAGE_NAME libjuntamesa${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_MODULE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_MODULE_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_MODULE_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_MODULE_PACKAGE_RECOMMENDS "libqt6sql6-psql, libqt6sql6-odbc, fonts-liberation")
set(CPACK_COMPONENT_MODULE_DESCRIPTION
    "table-grouping screen of a restaurant point-of-sale (loadable module)\n"
    "The module libPkg_Dul47152.so with its entry CriaJuntaMesa, which a point-of-sale host loads\n"
    "to group occupied tables into one party.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libjuntamesa-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libjuntamesa${PROJECT_VERSION_MAJOR} (= ${deb_version}), qt6-base-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "table-grouping module: development files\n"
    "Headers, the CMake package JuntaMesa, the pkg-config file juntamesa and a plain C host as\n"
    "an example of loading the module.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME juntamesa)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libqt6sql6-sqlite, juntamesa-data (= ${deb_version})")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "libqt6sql6-psql, libqt6sql6-odbc")
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "table-grouping data service on the command line\n"
    "juntamesa runs every operation of the grouping data service for integrators and scripts,\n"
    "and creates the schema and the demo store.")

set(CPACK_DEBIAN_HOST_PACKAGE_NAME juntamesa-host)
set(CPACK_DEBIAN_HOST_PACKAGE_DEPENDS
    "libjuntamesa${PROJECT_VERSION_MAJOR} (= ${deb_version}), qt6-qpa-plugins")
set(CPACK_DEBIAN_HOST_PACKAGE_RECOMMENDS "juntamesa")
set(CPACK_COMPONENT_HOST_DESCRIPTION
    "table-grouping module: demo point-of-sale host\n"
    "A small point-of-sale window that loads the module and opens the table-grouping screen.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME juntamesa-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DATA_DESCRIPTION
    "table-grouping module: database schema\n"
    "The schema for SQLite and PostgreSQL and the demo store.")

include(CPack)
