# Install step of the game's data: the TrueType files the game asks for by name become links to the
# system's DejaVu fonts, so no font is copied. Set before including: NUBO_FONT_DATA_DIR (the data
# folder under the prefix), NUBO_SYSTEM_FONT_DIR (where the DejaVu fonts are) and NUBO_FONT_LINKS
# (pairs "name in the data folder=font file").
# Inside the prefix that also holds the fonts (/usr) the links are relative, so they stay right in
# a package's staging folder and after it is unpacked; elsewhere they point at the system's fonts.
set(_root "$ENV{DESTDIR}")
set(_data "${CMAKE_INSTALL_PREFIX}/${NUBO_FONT_DATA_DIR}")
foreach(_pair IN LISTS NUBO_FONT_LINKS)
  string(REPLACE "=" ";" _pair "${_pair}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _font)
  get_filename_component(_dir "${_data}/${_name}" DIRECTORY)
  set(_target "${NUBO_SYSTEM_FONT_DIR}/${_font}")
  string(FIND "${NUBO_SYSTEM_FONT_DIR}/" "${CMAKE_INSTALL_PREFIX}/" _at)
  if(_at EQUAL 0)
    file(RELATIVE_PATH _target "${_dir}" "${_target}")
  endif()
  file(MAKE_DIRECTORY "${_root}${_dir}")
  file(REMOVE "${_root}${_data}/${_name}")
  message(STATUS "Linking: ${_root}${_data}/${_name} -> ${_target}")
  file(CREATE_LINK "${_target}" "${_root}${_data}/${_name}" SYMBOLIC)
endforeach()
