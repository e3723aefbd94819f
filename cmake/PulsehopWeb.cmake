# How the game is linked for the browser: WebGL 2 for the GLES 3 renderer, one thread, the
# frame loop run by the page's animation frames, the
# browser's persistent file system for saved progress, and the desktop build's assets packed
# where the game looks for its installed data.
set(PULSEHOP_WEB_ASSETS "" CACHE PATH "the assets folder of a desktop build, packed into the page")
set(PULSEHOP_WEB_SHELL ${PROJECT_SOURCE_DIR}/web/shell.html)
set_target_properties(pulsehop PROPERTIES OUTPUT_NAME index SUFFIX .html)
target_link_options(pulsehop PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','addRunDependency','removeRunDependency']"
  -sENVIRONMENT=web -sMINIFY_HTML=0
  # (the sockets layer's JS asks for these two from the C library)
  "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs','_pulsehop_page_state']"
  # (SDL's Web Audio code resumes the context through a helper of emscripten's; the names start
  # with a $, which the build's shell would expand, so they come from a file)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-funcs.json
  --shell-file ${PULSEHOP_WEB_SHELL}
  --preload-file ${PULSEHOP_WEB_ASSETS}@/share/pulsehop)
set_property(TARGET pulsehop APPEND PROPERTY LINK_DEPENDS ${PULSEHOP_WEB_SHELL})
# Static libraries name the codecs they use only in their private link lines.
pkg_check_modules(WEB_SNDFILE REQUIRED sndfile)
target_link_directories(pulsehop PRIVATE ${WEB_SNDFILE_STATIC_LIBRARY_DIRS})
target_link_libraries(pulsehop PRIVATE ${WEB_SNDFILE_STATIC_LIBRARIES})
