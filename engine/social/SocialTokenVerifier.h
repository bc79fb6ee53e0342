#pragma once

#include <map>
#include <set>
#include <string>

namespace engine {

// The social network's own record of the tokens it issued. The SDK stand-in enters every token it
// hands out; a backend stand-in holding the same verifier checks a (user id, token) pair with it,
// so a client that only knows somebody's user id cannot pass for them.
class SocialTokenVerifier {
 public:
  void Accept(const std::string& userId, const std::string& token);
  void Revoke(const std::string& userId);
  // False for an empty id or token and for a token issued to another user.
  bool Verify(const std::string& userId, const std::string& token) const;
  std::size_t TokenCount() const;

 private:
  std::map<std::string, std::set<std::string>> m_tokensByUser;
};

}  // namespace engine
