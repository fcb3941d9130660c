#pragma once

// Text between UNO's strings and ours (UTF-8), for the UNO module's files.

#include <rtl/ustring.hxx>

#include <string>

namespace folivane::engine {

inline std::string Utf8(const rtl::OUString &s) { return std::string(rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }
inline rtl::OUString U(const std::string &s) { return rtl::OStringToOUString(rtl::OString(s.c_str()), RTL_TEXTENCODING_UTF8); }

} // namespace folivane::engine
