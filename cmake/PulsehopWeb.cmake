# How the game is linked for the browser: WebGL 2 for the GLES 3 renderer, one thread, the
# frame loop suspended at each animation frame (asyncify, only for the loop itself), the
# browser's persistent file system for saved progress, and the desktop build's assets packed
# where the game looks for its installed data.
set(PULSEHOP_WEB_ASSETS "" CACHE PATH "the assets folder of a desktop build, packed into the page")
set(PULSEHOP_WEB_SHELL ${PROJECT_SOURCE_DIR}/web/shell.html)
set_target_properties(pulsehop PROPERTIES OUTPUT_NAME index SUFFIX .html)
target_link_options(pulsehop PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sSTACK_SIZE=1048576
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','addRunDependency','removeRunDependency']"
  -sENVIRONMENT=web
  --shell-file ${PULSEHOP_WEB_SHELL}
  --preload-file ${PULSEHOP_WEB_ASSETS}@/share/pulsehop)
set_property(TARGET pulsehop APPEND PROPERTY LINK_DEPENDS ${PULSEHOP_WEB_SHELL})
