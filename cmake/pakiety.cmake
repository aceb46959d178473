# What is installed, and the packages made of it: on Windows a zip with the program, a
# text on how to start it and the license; elsewhere the program with its manual pages
# in English and Polish, and as a Debian package also its copyright and changelog.

# The release date as Debian's changelog writes it ("Wed, 16 Dec 2026"), by Zeller's
# congruence.
function(data_debiana wynik iso)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${iso}")
  math(EXPR rok "${CMAKE_MATCH_1}")
  math(EXPR miesiac "${CMAKE_MATCH_2}")
  math(EXPR dzien "${CMAKE_MATCH_3}")
  set(m ${miesiac})
  set(r ${rok})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR r "${r} - 1")
  endif()
  math(EXPR dzien_tygodnia
    "(${dzien} + 13 * (${m} + 1) / 5 + ${r} % 100 + (${r} % 100) / 4 + (${r} / 100) / 4 + 5 * (${r} / 100)) % 7")
  set(dni Sat Sun Mon Tue Wed Thu Fri)
  set(miesiace Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET dni ${dzien_tygodnia} nazwa_dnia)
  math(EXPR indeks "${miesiac} - 1")
  list(GET miesiace ${indeks} nazwa_miesiaca)
  set(${wynik} "${nazwa_dnia}, ${dzien} ${nazwa_miesiaca} ${rok}" PARENT_SCOPE)
endfunction()

# gzip -9n, as Debian compresses documentation: no name or time in the header, so the
# packages come out the same on every build.
function(spakuj_gzip wyjscie wejscie)
  find_program(GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${wyjscie}
    COMMAND ${GZIP} -9 -n -c ${wejscie} > ${wyjscie}
    DEPENDS ${wejscie} VERBATIM)
  list(APPEND pliki_gzip ${wyjscie})
  set(pliki_gzip ${pliki_gzip} PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four console exercises in Polish")
set(CPACK_PACKAGE_DESCRIPTION
  "cwiczenia takes one user through four exercises, always in the same order,
with every text in Polish: a temperature-and-pressure alert, the area of a
plane figure (a triangle from its sides, a quadrilateral from its diagonals
and the angle between them, an equal-sided figure from its side and radius),
a parity check and a divisibility check.

After each exercise it waits for one key press, read from the terminal itself
rather than from standard input, so answers can come from a file while the
pauses still wait for keys.")
set(CPACK_PACKAGE_VENDOR "the cwiczenia developers")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS cwiczenia RUNTIME DESTINATION .)
  # Notepad shows these texts right with Windows' line ends; README.txt starts with a
  # UTF-8 byte order mark for its Polish letters.
  configure_file(packaging/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
  install(TARGETS cwiczenia RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(jezyk IN ITEMS en pl)
    if(jezyk STREQUAL "en")
      set(katalog man1)
    else()
      set(katalog ${jezyk}/man1)
    endif()
    configure_file(doc/cwiczenia.${jezyk}.1.in man/${katalog}/cwiczenia.1 @ONLY)
    spakuj_gzip(${PROJECT_BINARY_DIR}/man/${katalog}/cwiczenia.1.gz
                ${PROJECT_BINARY_DIR}/man/${katalog}/cwiczenia.1)
    install(FILES ${PROJECT_BINARY_DIR}/man/${katalog}/cwiczenia.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${katalog})
  endforeach()
endif()

# The Debian package: maintained by whoever builds it, named as Debian's own tools take
# it, with the copyright in Debian's machine-readable format and a native changelog.
if(CPACK_GENERATOR MATCHES "DEB")
  if(DEFINED ENV{DEBEMAIL} AND "$ENV{DEBEMAIL}" MATCHES "<")
    set(opiekun "$ENV{DEBEMAIL}")
  elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(opiekun "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    message(FATAL_ERROR "The Debian package names whoever builds it as its maintainer: set "
      "DEBFULLNAME to your name and DEBEMAIL to your e-mail address, then configure again.")
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${opiekun}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  set(dokumenty ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
  file(STRINGS LICENSE wiersze)
  list(FIND wiersze "Permission is hereby granted, free of charge, to any person obtaining a copy" od)
  list(SUBLIST wiersze ${od} -1 wiersze)
  set(licencja "")
  foreach(wiersz IN LISTS wiersze)
    if(wiersz STREQUAL "")
      string(APPEND licencja " .\n")
    else()
      string(APPEND licencja " ${wiersz}\n")
    endif()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: 2026 the cwiczenia developers
License: Expat
${licencja}")

  data_debiana(data "${CWICZENIA_DATA_WYDANIA}")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: four console exercises in Polish, each followed by
    a key pause.

 -- ${opiekun}  ${data} 00:00:00 +0000
")
  spakuj_gzip(${PROJECT_BINARY_DIR}/debian/changelog.gz ${PROJECT_BINARY_DIR}/debian/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${dokumenty})

  # As Debian's dh_strip: no compiler identification or notes in the binary.
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note --strip-unneeded
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/cwiczenia\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()

if(pliki_gzip)
  add_custom_target(dokumentacja ALL DEPENDS ${pliki_gzip})
endif()

# The source archive (`cpack --config CPackSourceConfig.cmake`): the tracked sources only.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/" "/CMakeUserPresets\\\\.json$"
    "~$" "\\\\.swp$")
include(CPack)
