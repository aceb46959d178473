# What is installed, and the packages made of it: on Windows a zip with the program, a
# text on how to start it and the license; elsewhere the program with its manual pages
# in English and Polish, and as a Debian package also its copyright and changelog.

# The release date's ISO form (2026-12-16), for the manual pages, from the one written
# as Debian's changelog needs it. lintian checks the weekday.
set(miesiace Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(CWICZENIA_DATA_WYDANIA MATCHES "^[A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])$")
  set(dzien ${CMAKE_MATCH_1})
  set(rok ${CMAKE_MATCH_3})
  list(FIND miesiace ${CMAKE_MATCH_2} miesiac)
endif()
if(NOT DEFINED miesiac OR miesiac EQUAL -1)
  message(FATAL_ERROR "CWICZENIA_DATA_WYDANIA is \"${CWICZENIA_DATA_WYDANIA}\", not a date as "
    "Debian's changelog writes it, such as \"Wed, 16 Dec 2026\".")
endif()
math(EXPR miesiac "${miesiac} + 1")
foreach(liczba IN ITEMS dzien miesiac)
  string(REGEX REPLACE "^([0-9])$" "0\\1" ${liczba} "${${liczba}}")
endforeach()
set(CWICZENIA_DATA_WYDANIA_ISO ${rok}-${miesiac}-${dzien})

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
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/przed-pakowaniem.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/po-spakowaniu.cmake)

if(WIN32)
  set(katalog_programu .)
  # Notepad shows these texts right with Windows' line ends; README.txt starts with a
  # UTF-8 byte order mark for its Polish letters.
  configure_file(packaging/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
  set(katalog_programu ${CMAKE_INSTALL_BINDIR})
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
install(TARGETS cwiczenia RUNTIME DESTINATION ${katalog_programu})

# A package's program stripped once, as Debian's dh_strip strips a program: no symbols,
# compiler identification or notes. A plain install keeps them, for a distribution's own
# strip and debug symbols.
if(CPACK_GENERATOR)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
    --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${katalog_programu}/$<TARGET_FILE_NAME:cwiczenia>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()

# git names the builder and makes the source archive.
find_package(Git QUIET)

# The Debian package: maintained by whoever builds it, with the copyright in Debian's
# machine-readable format and a native changelog.
if(CPACK_GENERATOR MATCHES "DEB")
  # The builder named as Debian's own tools take it: DEBFULLNAME and DEBEMAIL, which may
  # also be "Name <address>" (DEBFULLNAME still names); what they leave out, from git's
  # user.name and user.email when the sources are a git checkout. Never a made-up address.
  set(imie "$ENV{DEBFULLNAME}")
  set(adres "$ENV{DEBEMAIL}")
  if(adres MATCHES "^(.*[^ ]) *<([^<>]*)>$")
    if(imie STREQUAL "")
      set(imie "${CMAKE_MATCH_1}")
    endif()
    set(adres "${CMAKE_MATCH_2}")
  endif()
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-dir
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE poza_repozytorium
      OUTPUT_QUIET ERROR_QUIET)
    set(pola imie adres)
    set(klucze user.name user.email)
    foreach(pole klucz IN ZIP_LISTS pola klucze)
      if(${pole} STREQUAL "" AND NOT poza_repozytorium)
        execute_process(COMMAND ${GIT_EXECUTABLE} config ${klucz}
          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ${pole}
          OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endforeach()
  endif()
  if(imie STREQUAL "" OR adres STREQUAL "")
    message(FATAL_ERROR "The Debian package names whoever builds it as its maintainer: set "
      "DEBFULLNAME to your name and DEBEMAIL to your e-mail address (or git's user.name "
      "and user.email), then configure again.")
  endif()
  set(opiekun "${imie} <${adres}>")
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

  file(WRITE ${PROJECT_BINARY_DIR}/debian/changelog
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: four console exercises in Polish, each followed by
    a key pause.

 -- ${opiekun}  ${CWICZENIA_DATA_WYDANIA} 00:00:00 +0000
")
  spakuj_gzip(${PROJECT_BINARY_DIR}/debian/changelog.gz ${PROJECT_BINARY_DIR}/debian/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${dokumenty})
endif()

if(pliki_gzip)
  add_custom_target(dokumentacja ALL DEPENDS ${pliki_gzip})
endif()

include(CPack)

# The source archive: the tracked files of the last commit, by git archive, into the build
# tree, so that nothing else lying in the sources gets in.
add_custom_target(source-archive
  COMMAND ${CMAKE_COMMAND} -D GIT=${GIT_EXECUTABLE} -D ZRODLA=${PROJECT_SOURCE_DIR}
          -D PREFIKS=${PROJECT_NAME}-${PROJECT_VERSION}/
          -D ARCHIWUM=${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz
          -P ${PROJECT_SOURCE_DIR}/cmake/archiwum-zrodel.cmake
  VERBATIM)
# CPack writes its own source package configuration all the same, which would pack the
# whole source folder, build trees and all; it only points to the target instead, and so
# does its package_source target.
file(WRITE ${CPACK_SOURCE_OUTPUT_CONFIG_FILE} "message(FATAL_ERROR \"The source archive is made \"
  \"by: cmake --build ${PROJECT_BINARY_DIR} --target source-archive\")\n")
