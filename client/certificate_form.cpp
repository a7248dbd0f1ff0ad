/*
 * Builds the certificate dialog, fills it for one question and turns its modal result back into an
 * answer. Trust once closes with mrOK and Trust always with mrYes, so AnswerOf maps those two
 * results and treats any other result as Cancel.
 */
#include "client/certificate_form.h"

#include <iterator>
#include <utility>

#include "settings/caption_colors.h"

namespace drelm::client {

namespace names = certificate_names;
using forms::TElementKind;

namespace {

// The two trust buttons need distinct modal results, and mrCancel stays with the Cancel button.
constexpr int kTrustOnceResult = forms::mrOK;
constexpr int kTrustAlwaysResult = forms::mrYes;

}  // namespace

TCertificateForm::TCertificateForm() : TForm(names::kForm, "Server certificate") {
  Add(settings::kCaptionBarElement, TElementKind::Other, "", "Server certificate");
  Add(names::kMessageLabel, TElementKind::Label, "", "");
  // Each label is matched to its read-only field and to its caption by index, so rows and captions
  // must keep the same order and length.
  const std::pair<const char*, const char*> rows[] = {{names::kSubjectLabel, names::kSubjectField},
                                                      {names::kIssuerLabel, names::kIssuerField},
                                                      {names::kValidFromLabel, names::kValidFromField},
                                                      {names::kValidUntilLabel, names::kValidUntilField},
                                                      {names::kFingerprintLabel, names::kFingerprintField},
                                                      {names::kTrustedLabel, names::kTrustedField}};
  const char* captions[] = {
      "Subject:", "Issuer:", "Valid from:", "Valid until:", "SHA-256 fingerprint:", "Trusted until now:"};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    Add(rows[i].first, TElementKind::Label, "", captions[i]);
    Add(rows[i].second, TElementKind::Edit, "").ReadOnly = true;
  }
  Add(names::kTrustOnceButton, TElementKind::Button, "", "Trust once");
  Add(names::kTrustAlwaysButton, TElementKind::Button, "", "Trust always");
  // Cancel stays the default button for both kinds of question, since Show never changes it.
  Add(names::kCancelButton, TElementKind::Button, "", "Cancel").Default = true;
  OnClick(names::kTrustOnceButton, [this] { CloseModal(kTrustOnceResult); });
  OnClick(names::kTrustAlwaysButton, [this] { CloseModal(kTrustAlwaysResult); });
  OnClick(names::kCancelButton, [this] { CloseModal(forms::mrCancel); });
}

void TCertificateForm::Show(const TCertificateQuestion& question) {
  // Host and port form the name the message shows; a host on port 21 reads "host:21".
  const std::string where = question.Host + ":" + std::to_string(question.Port);
  // Any problem other than Changed is worded as an unverified certificate.
  const bool changed = question.Problem == engine::TCertificateProblem::Changed;
  if (changed) {
    SetCaption(names::kMessageLabel,
               "WARNING: the certificate of " + where +
                   " has changed since you trusted it. Someone may be intercepting the connection. "
                   "Take the new certificate only if you know why it changed (compare its "
                   "fingerprint with the one the server's administrator gives you).");
  } else {
    SetCaption(names::kMessageLabel,
               "The certificate of " + where + " cannot be verified" +
                   (question.Reason.empty() ? std::string() : " (" + question.Reason + ")") +
                   ". Compare its fingerprint with the one the server's administrator gives you "
                   "before you trust it.");
  }
  SetText(names::kSubjectField, question.Certificate.Subject);
  SetText(names::kIssuerField, question.Certificate.Issuer);
  SetText(names::kValidFromField, question.Certificate.NotBefore);
  SetText(names::kValidUntilField, question.Certificate.NotAfter);
  SetText(names::kFingerprintField, question.Certificate.Fingerprint);
  // The earlier fingerprint appears only for a changed certificate; otherwise the field is
  // emptied, so a value from an earlier Show does not stay.
  SetText(names::kTrustedField, changed ? question.TrustedFingerprint : std::string());
  SetVisible(names::kTrustedLabel, changed);
  SetVisible(names::kTrustedField, changed);
  SetCaption(names::kFingerprintLabel, changed ? "New SHA-256 fingerprint:" : "SHA-256 fingerprint:");
  // Trust once is both hidden and disabled for a changed certificate, and each Show sets both
  // again, so an unverified question offers it once more.
  SetVisible(names::kTrustOnceButton, !changed);
  SetEnabled(names::kTrustOnceButton, !changed);
  SetCaption(names::kTrustAlwaysButton, changed ? "Replace trusted certificate" : "Trust always");
  // Focus starts on Cancel, the same button that is the default.
  Focus(names::kCancelButton);
}

TCertificateAnswer TCertificateForm::AnswerOf(int modalResult) {
  if (modalResult == kTrustOnceResult) return TCertificateAnswer::TrustOnce;
  if (modalResult == kTrustAlwaysResult) return TCertificateAnswer::TrustAlways;
  return TCertificateAnswer::Cancel;
}

}  // namespace drelm::client
