# Run by the build (cmake -P) with MEDIA_OUT (the generator's output) and DATA_DIR (the data
# folder beside the program). Splash and logo follow the generator; the settings and the
# highscores are created only when missing, so a rebuild never wipes a player's files.
# configure_file(COPYONLY) leaves a file alone when its bytes are already the same.
file(MAKE_DIRECTORY ${DATA_DIR})
foreach(name splash.png logo.png)
  configure_file(${MEDIA_OUT}/data/${name} ${DATA_DIR}/${name} COPYONLY)
endforeach()
foreach(name settings.dat highscores.dat)
  if(NOT EXISTS ${DATA_DIR}/${name})
    configure_file(${MEDIA_OUT}/defaults/${name} ${DATA_DIR}/${name} COPYONLY)
  endif()
endforeach()
