# What `cmake --install` puts in place for hosts: the shared library with its
# resource file beside it, the public headers under include/ZVCoreMySQLDump
# (a host includes them as in the tree: "ZVCoreMySQLDump/module/...",
# "core/...", "platform/..."), a CMake package and a pkg-config file, and the
# zvdump program.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ZVCoreMySQLDump)
set(ZV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZVCoreMySQLDump)

# The headers a host includes, and every header they include. The others
# (string table parsing, charset tables and decoding, member-list helpers,
# column definitions, the MySQL cast, GUIDs) are the library's own.
set(ZV_PUBLIC_HEADERS
  platform/ZVCodePage.h
  platform/ZVDateTime.h
  platform/ZVExport.h
  platform/ZVFile.h
  platform/ZVMessageBox.h
  platform/ZVString.h
  core/ZVCharset.h
  core/ZVCommand.h
  core/ZVDatabaseConnection.h
  core/ZVDatabaseConnectionInfo.h
  core/ZVCheckScope.h
  core/ZVDatabaseInfo.h
  core/ZVField.h
  core/ZVFieldInfo.h
  core/ZVForeignKey.h
  core/ZVForeignKeyInfo.h
  core/ZVIndex.h
  core/ZVIndexInfo.h
  core/ZVObjectInfo.h
  core/ZVQuery.h
  core/ZVRecordset.h
  core/ZVRecordsetQuery.h
  core/ZVSerializer.h
  core/ZVSourceInfo.h
  core/ZVTable.h
  core/ZVTableInfo.h
  core/ZVTableSet.h
  core/ZVTypes.h
  core/ZVVariant.h
  core/ZVVisualDatabaseInfo.h
  core/query/ZVQueryInfo.h
  core/query/ZVSelectItem.h
  ZVCoreMySQLDump/module/ZVException.h
  ZVCoreMySQLDump/module/ZVMySQLDumpException.h
  ZVCoreMySQLDump/module/ZVMySQLDumpModule.h
  ZVCoreMySQLDump/connection/ZVMySQLDumpCommand.h
  ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h
  ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnectionInfo.h
  ZVCoreMySQLDump/connection/ZVMySQLDumpRecordsetQuery.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpQuery.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpQueryInfo.h
  ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h
  ZVCoreMySQLDump/writers/ZVMySQLDumpField.h
  ZVCoreMySQLDump/writers/ZVMySQLDumpForeignKey.h
  ZVCoreMySQLDump/writers/ZVMySQLDumpIndex.h
  ZVCoreMySQLDump/writers/ZVMySQLDumpRecordset.h
  ZVCoreMySQLDump/writers/ZVMySQLDumpTable.h
  ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h
  ZVCoreMySQLDump/writers/ZVSqlText.h
  ZVCoreMySQLDump/writers/ZVSqlValue.h
)
foreach(header ${ZV_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${ZV_INSTALL_INCLUDEDIR}/${folder} COMPONENT Development)
endforeach()

# The headers are C++20; hosts of the CMake package get that with the target.
target_compile_features(ZVCoreMySQLDump PUBLIC cxx_std_20)
target_include_directories(ZVCoreMySQLDump INTERFACE
                           $<INSTALL_INTERFACE:${ZV_INSTALL_INCLUDEDIR}>)
install(TARGETS ZVCoreMySQLDump EXPORT ZVCoreMySQLDumpTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)
# ZVMySQLDumpInit(folder) reads the file from the library's folder.
install(FILES ${PROJECT_BINARY_DIR}/lib/ZVCoreMySQLDump_Res.strings DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)

install(EXPORT ZVCoreMySQLDumpTargets NAMESPACE ZVCoreMySQLDump::
        DESTINATION ${ZV_INSTALL_CMAKEDIR} COMPONENT Development)
set(ZV_RESOURCE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR})
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/ZVCoreMySQLDumpConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/ZVCoreMySQLDumpConfig.cmake
  INSTALL_DESTINATION ${ZV_INSTALL_CMAKEDIR}
  PATH_VARS ZV_RESOURCE_INSTALL_DIR)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/cmake/ZVCoreMySQLDumpConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/ZVCoreMySQLDumpConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/ZVCoreMySQLDumpConfigVersion.cmake
        DESTINATION ${ZV_INSTALL_CMAKEDIR} COMPONENT Development)

# The .pc file finds its prefix from its own folder, so that an install with
# `cmake --install --prefix` (or DESTDIR) anywhere gives the right paths.
file(RELATIVE_PATH ZV_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ZV_PC_TO_PREFIX "${ZV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZVCoreMySQLDump.pc.in
               ${PROJECT_BINARY_DIR}/cmake/ZVCoreMySQLDump.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/ZVCoreMySQLDump.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

if(TARGET zvdump)
  # zvdump finds the library, and the resource file beside it, from its own folder.
  file(RELATIVE_PATH ZV_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(zvdump PROPERTIES INSTALL_RPATH "\$ORIGIN/${ZV_BIN_TO_LIB}")
  install(TARGETS zvdump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()
