// The cross promotion's catalogue: an XML file under "CrossPromotion/Developers/", read the
// way a promotion reads it on first use, with the store links of its apps checked.

#include "flow/kiv_cross_promotion.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts;
  static Engine& e = [] () -> Engine& {
    EngineConfig c;
    c.dataRoot = fuzz::scratch() / "promoroot";
    std::filesystem::create_directories(c.dataRoot);
    std::filesystem::copy_file(std::filesystem::path(defaultDataRoot()) / "project.json", c.dataRoot / "project.json");
    return fuzz::engine(c);
  }();
  (void)e;
  fuzz::writeScratch("promoroot/resources/CrossPromotion/Developers/KivStudio.xml", data, size);
  resetAllSingles();
  for (const Games& g : Kiv_CrossPromotion::PromoGames(Developers::KivStudio)) {
    fuzz::check(!g.Name.empty() && !g.BundleID.empty(), "an app without a name or a store id");
    (void)Kiv_CrossPromotion::isPackageId(g.BundleID);
  }
  fuzz::check(Kiv_CrossPromotion::Initialized(Developers::KivStudio), "the catalogue was not read");
  return 0;
}
