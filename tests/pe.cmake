# Checks that a Windows executable is a console program of the expected format that
# needs no DLL of the compiler's runtimes.
# Usage: cmake -DOBJDUMP=... -DEXE=... -DFORMAT=pei-i386 -DMAGIC=PE32 -P pe.cmake
execute_process(COMMAND "${OBJDUMP}" -f -p "${EXE}"
                OUTPUT_VARIABLE opis RESULT_VARIABLE wynik ERROR_VARIABLE blad)
if(NOT wynik EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${EXE}: ${blad}")
endif()
foreach(oczekiwane "file format ${FORMAT}\n" "(${MAGIC})\n" "(Windows CUI)\n")
  string(FIND "${opis}" "${oczekiwane}" gdzie)
  if(gdzie EQUAL -1)
    message(FATAL_ERROR "${EXE}: no \"${oczekiwane}\" in its headers:\n${opis}")
  endif()
endforeach()
string(REGEX MATCHALL "DLL Name: [^\n]*" biblioteki "${opis}")
foreach(biblioteka IN LISTS biblioteki)
  if(biblioteka MATCHES "libstdc|libgcc|libwinpthread")
    message(FATAL_ERROR "${EXE} needs a runtime DLL beside it: ${biblioteka}")
  endif()
endforeach()
message(STATUS "${EXE}: ${FORMAT}, ${MAGIC}, console; ${biblioteki}")
