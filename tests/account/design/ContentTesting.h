#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "toolkit/xml/qvXmlReader.h"

namespace content_testing {

// A container written as an empty-element tag would swallow the elements after it: each one named
// must have an end tag. onElement sees every element for further checks.
inline void ExpectContainersClosed(std::string_view sPath, const std::string& sText,
                                   const std::set<std::string>& containers,
                                   const std::function<void(const qvXmlReader&)>& onElement = {}) {
  qvXmlReader xr;
  ASSERT_TRUE(xr.Init(sText)) << sPath;
  while (xr.Read()) {
    if (!xr.IsNodeElement()) continue;
    if (containers.contains(xr.Name())) {
      EXPECT_FALSE(xr.HasElementEnd()) << sPath << " " << xr.Name();
    }
    if (onElement) onElement(xr);
  }
}

}  // namespace content_testing
