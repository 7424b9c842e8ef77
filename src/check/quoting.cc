/*
 * Turns raw bytes into visible text for a finding, or into shell syntax that gives the same bytes
 * back. ShellWord uses plain single quotes where it can and otherwise wraps a printf call around
 * PrintfFormat, whose escapes come from FormatBody.
 */
#include "check/quoting.h"

#include <cstdio>

#include "dos/host_colour.h"

namespace check {

std::string Quoted(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == dos::kHostColour) {
      out += "^C";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Works with char signed or unsigned: a byte from 0x80 up is either negative and fails the first
// test, or too large for the second.
bool IsPrintable(char c) {
  return c >= 0x20 && c < 0x7F;
}

// The bytes inside a printf format's single quotes.
std::string FormatBody(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\'') {
      out += "'\\''";
    } else if (c == '%') {
      out += "%%";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (IsPrintable(c)) {
      out += c;
    } else {
      // Three digits every time, so a digit that follows is not drawn into the escape: byte 1 and
      // then "7" give \0017.
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      out += octal;
    }
  }
  return out;
}

}  // namespace

std::string PrintfFormat(std::string_view bytes) {
  std::string out(1, '\'');
  out.append(FormatBody(bytes));
  out.push_back('\'');
  return out;
}

std::string ShellWord(std::string_view bytes) {
  bool printable = true;
  for (char c : bytes) {
    // An empty result means only this refusal, since no bytes at all still give a word, a pair of
    // quotes.
    if (c == '\n' || c == '\0') return {};
    if (!IsPrintable(c)) printable = false;
  }
  std::string out;
  if (!printable) {
    // The double quotes keep the shell from splitting printf's output at blanks or expanding
    // wildcards in it.
    out.append("\"$(printf ");
    out.append(PrintfFormat(bytes));
    out.append(")\"");
    return out;
  }
  out.push_back('\'');
  for (char c : bytes) {
    if (c == '\'')
      out.append("'\\''");
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

}  // namespace check
