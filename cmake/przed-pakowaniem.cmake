# Run by CPack on the staged tree just before it is packed (CPACK_PRE_BUILD_SCRIPTS), so
# that nothing of the builder's machine reaches a package.

# The modes the packages give, whatever the builder's umask: directories and programs
# rwxr-xr-x, every other file rw-r--r--.
if(CMAKE_HOST_UNIX)
  execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}"
    COMMAND_ERROR_IS_FATAL ANY)
endif()

# A zip stores local times: packed in UTC, they are SOURCE_DATE_EPOCH's in any time zone.
set(ENV{TZ} UTC)
