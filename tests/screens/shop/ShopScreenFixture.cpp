/*
 * Reads the parameters of posted requests and steps the harness until its real clock reaches a
 * given time.
 */
#include "tests/screens/shop/ShopScreenFixture.h"

#include "engine/Context.h"
#include "toolkit/qvDicTools.h"

namespace shop_testing {

std::string ShopScreenTest::PostedParam(std::size_t nPost, const char* sKey) const {
  return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), sKey, "<absent>");
}

void ShopScreenTest::WaitReal(double fSeconds) {
  // The end is fixed once, so overshoots do not add up.
  const double fEnd = device().time().realtimeSinceStartup() + fSeconds;
  while (device().time().realtimeSinceStartup() < fEnd) Step();
}

}  // namespace shop_testing
