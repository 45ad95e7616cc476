#pragma once
// Turns an old binary score (app/old_document_reader.h) into a script: a
// header from its tagged values, a tablature voice when its guitar part has
// two or more measures, and a numbered-notation voice. Texts stay GBK; line
// ends are a single LF.
#include "app/old_document_reader.h"

#include <string>
#include <string_view>
#include <utility>

// Moves a negative sign to the numerator and reduces; 0/0 stays 0/0.
std::pair<int, int> NormaliseFraction(int numerator, int denominator);
// The largest k such that the verse markers "1." to "k." all occur in text.
int CountVerseMarkers(std::string_view text);
// From two past the start of marker "k." up to the marker of verse k + 1 (or
// the end); empty when marker "k." does not occur.
std::string GetVerseText(std::string_view text, int k);

std::string WriteJianpuAsScript(const Jianpu& part);
std::string WriteTabAsScript(const CGuitaBase& part);
std::string WriteOldDocumentScript(const OldDocument& doc);
