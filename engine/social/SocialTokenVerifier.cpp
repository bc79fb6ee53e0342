/*
 * Keeps a set of tokens per user id, filled by Accept, emptied by Revoke and looked up by Verify.
 */
#include "engine/social/SocialTokenVerifier.h"

namespace engine {

void SocialTokenVerifier::Accept(const std::string& userId, const std::string& token) {
  // Empty ids and tokens are not stored; a repeated token is kept once, so TokenCount does not
  // grow.
  if (userId.empty() || token.empty()) return;
  m_tokensByUser[userId].insert(token);
}

void SocialTokenVerifier::Revoke(const std::string& userId) { m_tokensByUser.erase(userId); }

bool SocialTokenVerifier::Verify(const std::string& userId, const std::string& token) const {
  if (userId.empty() || token.empty()) return false;
  auto it = m_tokensByUser.find(userId);
  return it != m_tokensByUser.end() && it->second.count(token) != 0;
}

std::size_t SocialTokenVerifier::TokenCount() const {
  std::size_t n = 0;
  for (const auto& [user, tokens] : m_tokensByUser) n += tokens.size();
  return n;
}

}  // namespace engine
