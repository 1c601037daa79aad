/*
 * Keeps one process-wide record of the latest application id and locale and of how often
 * initialize ran; the getters read it and reset empties it.
 */
#include "platform/social/SocialSdk.h"

namespace pg {

namespace {
struct State {
    bool initialized = false;
    std::string appId;
    std::string locale;
    int count = 0;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void SocialSdk::initialize(const std::string& appId, const std::string& locale) {
    State& s = state();
    s.initialized = true;
    s.appId = appId;
    s.locale = locale;
    ++s.count;
}
bool SocialSdk::isInitialized() {
    return state().initialized;
}
// The reference points into the shared record, so a later initialize or reset changes what the
// caller sees.
const std::string& SocialSdk::appId() {
    return state().appId;
}
const std::string& SocialSdk::locale() {
    return state().locale;
}
int SocialSdk::initializeCount() {
    return state().count;
}
void SocialSdk::reset() {
    state() = State{};
}
std::string SocialSdk::defaultAppId() {
    return PITGOBBLER_SOCIAL_APP_ID;
}

}  // namespace pg
