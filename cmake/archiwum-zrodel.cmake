# The source archive, run by the source-archive target: the files of the last commit, as
# git ls-files lists them, under PREFIKS in ARCHIWUM. git archive takes nothing else that
# lies in ZRODLA (untracked files, earlier archives, build trees), and gives the same bytes
# for the same commit: the members carry the commit's time, and gzip -n no name or time.
if(NOT GIT)
  message(FATAL_ERROR "The source archive is made by git, which was not found.")
endif()
execute_process(COMMAND ${GIT} rev-parse --show-toplevel WORKING_DIRECTORY ${ZRODLA}
  OUTPUT_VARIABLE korzen OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(korzen)
  file(REAL_PATH "${korzen}" korzen)
endif()
file(REAL_PATH "${ZRODLA}" zrodla)
if(NOT korzen STREQUAL zrodla)
  message(FATAL_ERROR "The source archive is made from a git checkout of the sources; "
    "${ZRODLA} is not one.")
endif()

# The builder's own git settings would change the bytes: the modes (tar.umask), line ends
# (core.autocrlf and core.eol with attributes from outside the repository) and the
# compressor, which git itself changed in 2.38.
set(ENV{GIT_ATTR_NOSYSTEM} 1)
execute_process(COMMAND ${GIT} -c tar.umask=022 -c core.autocrlf=false -c core.eol=lf
  -c core.attributesFile=/dev/null -c "tar.tar.gz.command=gzip -cn"
  archive --format=tar.gz --prefix=${PREFIKS} --output=${ARCHIWUM} HEAD
  WORKING_DIRECTORY ${ZRODLA} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GIT} log -1 --format=%h HEAD WORKING_DIRECTORY ${ZRODLA}
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "${ARCHIWUM}: the tracked files of commit ${commit}")

# Without optional locks git writes nothing into the sources, not even its index.
execute_process(COMMAND ${GIT} --no-optional-locks status --porcelain --untracked-files=no
  WORKING_DIRECTORY ${ZRODLA} OUTPUT_VARIABLE zmiany COMMAND_ERROR_IS_FATAL ANY)
if(zmiany)
  message(NOTICE "Uncommitted changes to tracked files are not in the archive, which holds "
    "commit ${commit} only:\n${zmiany}")
endif()
