# Writes the service worker of the browser build: the list of the build's files and a cache
# name from their hash, so that any change to any of them makes a new cache.
#   cmake -DWWW=<folder> -DTEMPLATE=<sw.js.in> -DFILES="index.html;..." -P WebServiceWorker.cmake
set(all "")
set(listed "'./'")
foreach(f ${FILES})
  file(SHA256 ${WWW}/${f} h)
  string(APPEND all "${f} ${h}\n")
  string(APPEND listed ", '${f}'")
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING ${digest} 0 16 PG_BUILD_HASH)
set(PG_BUILD_FILES ${listed})
configure_file(${TEMPLATE} ${WWW}/sw.js @ONLY)
