// Text from the core, which holds it as UTF-8 in std::string, to Qt.
#pragma once

#include <QString>
#include <string>

namespace vrd {

inline QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

}  // namespace vrd
