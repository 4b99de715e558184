# Writes OUT, a C++ file that holds the web site's files as text: webScript() from SCRIPT,
# webStyle() from STYLE and webIcon() from ICON. Run by the build whenever one changes.
file(READ "${SCRIPT}" script)
file(READ "${STYLE}" style)
file(READ "${ICON}" icon)
foreach(text IN ITEMS script style icon)
  if("${${text}}" MATCHES "\\)dergiweb\"")
    message(FATAL_ERROR "${text} holds the raw-string delimiter )dergiweb\"")
  endif()
endforeach()
file(WRITE "${OUT}.tmp"
  "// Made by tools/dergi/web/embed.cmake from dergi.js, stil.css and simge.svg; do not edit.\n"
  "#include \"dergi/webassets.h\"\n\nnamespace dergi {\n\n"
  "std::string_view webScript() {\n    static constexpr char text[] = R\"dergiweb(${script})dergiweb\";\n"
  "    return {text, sizeof text - 1};\n}\n\n"
  "std::string_view webStyle() {\n    static constexpr char text[] = R\"dergiweb(${style})dergiweb\";\n"
  "    return {text, sizeof text - 1};\n}\n\n"
  "std::string_view webIcon() {\n    static constexpr char text[] = R\"dergiweb(${icon})dergiweb\";\n"
  "    return {text, sizeof text - 1};\n}\n\n}  // namespace dergi\n")
file(RENAME "${OUT}.tmp" "${OUT}")
