// Extra fields of the one-line JSON summary that a run with a frame limit prints on exit. The host owns
// the fixed fields (frames, frame times); game code adds its own (mode, the player's mass, kills ...)
// either as values set while it runs or through providers asked just before the line is written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class RunSummary {
public:
    using Value = std::variant<int64_t, double, bool, std::string>;
    using Provider = std::function<void(RunSummary&)>;

    static RunSummary& getInstance();

    // One overload per JSON kind, so that a literal picks its kind without surprises.
    void set(const std::string& key, int64_t value) { _values[key] = value; }
    void set(const std::string& key, int value) { _values[key] = static_cast<int64_t>(value); }
    void set(const std::string& key, double value) { _values[key] = value; }
    void set(const std::string& key, bool value) { _values[key] = value; }
    void set(const std::string& key, const std::string& value) { _values[key] = value; }
    void set(const std::string& key, const char* value) { _values[key] = std::string(value); }
    void addProvider(Provider provider) { _providers.push_back(std::move(provider)); }

    // Runs the providers once and returns every field, ordered by key.
    const std::map<std::string, Value>& collect();
    void clear();

private:
    std::map<std::string, Value> _values;
    std::vector<Provider> _providers;
};

}  // namespace engine
