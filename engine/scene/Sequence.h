// Runs actions one after another. Each action is started when the sequence reaches it and finished (its
// last update applied, then stopped) exactly once, so a call-back at the end is called exactly once even
// when a long frame crosses several actions at a time.
#pragma once

#include <vector>

#include "engine/scene/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    // Null arguments are skipped, so a trailing nullptr may end the list.
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        FiniteTimeAction* const list[] = {static_cast<FiniteTimeAction*>(actions)...};
        return createWithList(list, sizeof...(Actions));
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions) {
        return createWithList(actions.data(), actions.size());
    }
    // The actions in order (null entries are skipped); one allocation per list, however long.
    static Sequence* createWithList(FiniteTimeAction* const* actions, size_t count);

    // Reads the actions' durations again, for a sequence kept to run again after a step's length changed.
    void retime();

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<float> _starts;  // when each action begins, in seconds from the sequence's start
    size_t _current = 0;         // the first action not finished yet
    bool _currentStarted = false;
};

}  // namespace engine
