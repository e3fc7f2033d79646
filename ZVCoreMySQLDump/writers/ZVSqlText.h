// The one home of how names and fixed comment texts reach the script:
// identifier quoting, line-feed markers and comment-safe names.
#pragma once

#include <string>
#include <string_view>

#include "platform/ZVExport.h"

namespace zv {

/// True for a name the server reads as a bare identifier: non-empty, only
/// ASCII letters, digits, '_' and '$', not starting with a digit (1e3 and 0x1f
/// read as numbers), and not a word that MariaDB 10.11 or MySQL 8.0 reserves
/// (order, key, portion, lateral), in any case.
ZV_EXPORT bool IsPlainIdentifier(std::u16string_view name);

/// The name between backquotes, each backquote inside it doubled.
ZV_EXPORT std::u16string QuoteIdentifier(std::u16string_view name);
ZV_EXPORT void AppendQuotedIdentifier(std::u16string& out, std::u16string_view name);

/// The name as a statement writes it under the quote-names switch: quoted when
/// the switch is on, and also when it is off but the name is not plain.
ZV_EXPORT std::u16string SqlName(std::u16string_view name, int quoteNames);
ZV_EXPORT void AppendSqlName(std::u16string& out, std::u16string_view name, int quoteNames);

/// Replaces every two-character backslash-n marker by the line feed.
ZV_EXPORT std::u16string ReplaceLineFeedMarkers(std::u16string_view text,
                                                std::u16string_view lineFeed);

/// The line feed that ends a comment line: the configured one when it holds an
/// LF, else the configured one followed by LF, so that the comment always ends
/// where its line does (the client reads "--" up to the next LF).
ZV_EXPORT std::u16string CommentLineFeed(std::u16string_view lineFeed);

/// A name as it may stand inside a "--" comment line: CR and LF become blanks.
ZV_EXPORT std::u16string CommentSafeName(std::u16string_view name);

/// Fills a comment template (header or banner): the markers are replaced by the
/// comment line feed first, then "%s" takes the comment-safe name, so no name can end
/// the comment line or inject a marker.
ZV_EXPORT std::u16string FormatCommentTemplate(std::u16string_view templ, std::u16string_view name,
                                               std::u16string_view lineFeed);

}  // namespace zv
