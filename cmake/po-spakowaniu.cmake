# Run by CPack on the packages it has made, before it copies them out
# (CPACK_POST_BUILD_SCRIPTS).

# CPack gives the members of a .deb the modes of its own temporary files, which follow the
# builder's umask; dpkg-deb writes 100644 whatever the umask, and so do we. A .deb is an
# ar archive: after the 8-byte signature each member has a 60-byte header of text fields,
# the mode at offset 40 (8 bytes) and the size at 48 (10 bytes), then its data, padded to
# an even length.
set(tryb "${CPACK_TOPLEVEL_DIRECTORY}/tryb-ar")
file(WRITE "${tryb}" "100644  ")
foreach(pakiet IN LISTS CPACK_PACKAGE_FILES)
  if(NOT pakiet MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${pakiet}" sygnatura LIMIT 8)
  if(NOT sygnatura STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${pakiet} is not an ar archive")
  endif()
  file(SIZE "${pakiet}" koniec)
  set(naglowek 8)
  while(naglowek LESS koniec)
    file(READ "${pakiet}" pola OFFSET ${naglowek} LIMIT 60)
    if(NOT pola MATCHES "`\n$")
      message(FATAL_ERROR "${pakiet}: no ar member header at offset ${naglowek}")
    endif()
    string(SUBSTRING "${pola}" 48 10 rozmiar)
    string(STRIP "${rozmiar}" rozmiar)
    math(EXPR pole_trybu "${naglowek} + 40")
    execute_process(COMMAND dd "of=${pakiet}" bs=1 seek=${pole_trybu} count=8 conv=notrunc
      INPUT_FILE "${tryb}" OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR naglowek "${naglowek} + 60 + ${rozmiar} + ${rozmiar} % 2")
  endwhile()
endforeach()
