#pragma once
// Stand-in for the social-network SDK: initialising records the application id and the
// locale; nothing is sent anywhere.
#include <string>

namespace pg {

class SocialSdk {
  public:
    static void initialize(const std::string& appId, const std::string& locale);
    static bool isInitialized();
    static const std::string& appId();
    static const std::string& locale();
    static int initializeCount();
    static void reset();
    // The application id configured at build time.
    static std::string defaultAppId();
};

}  // namespace pg
