/*
 * Gathers the summary fields; collect() empties the provider list before calling it, so a provider
 * added meanwhile waits for the next collect().
 */
#include "engine/base/RunSummary.h"

namespace engine {

RunSummary& RunSummary::getInstance() {
    static RunSummary summary;
    return summary;
}

const std::map<std::string, RunSummary::Value>& RunSummary::collect() {
    std::vector<Provider> providers;
    providers.swap(_providers);
    for (auto& provider : providers) provider(*this);
    return _values;
}

void RunSummary::clear() {
    _values.clear();
    _providers.clear();
}

}  // namespace engine
