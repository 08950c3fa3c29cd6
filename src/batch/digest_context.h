// An OpenSSL digest context, owned, started on a digest type: what the skins' identities and the
// kept pictures' keys are made with.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace skinslice::batch {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

inline DigestContext NewDigestContext(const EVP_MD* type) {
  DigestContext context(EVP_MD_CTX_new());
  if (!context) throw std::bad_alloc();
  if (EVP_DigestInit_ex(context.get(), type, nullptr) != 1) throw std::runtime_error("the digest cannot be started");
  return context;
}

}  // namespace skinslice::batch
