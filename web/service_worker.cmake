# Writes the site's service worker from its template: the files it keeps (relative to the
# site, the page itself as "./") and a version, the hash of their contents.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -DFILES=file;file... -P service_worker.cmake
set(hashes "")
set(names "\"./\"")
list(SORT FILES)
foreach(file ${FILES})
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
  file(RELATIVE_PATH name ${SITE} ${file})
  string(APPEND names ", \"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 KORVIDEX_SITE_VERSION)
set(KORVIDEX_SITE_FILES ${names})
configure_file(${TEMPLATE} ${SITE}/service_worker.js @ONLY)
