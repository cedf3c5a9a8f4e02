#pragma once

#include "nntp/ArticleFields.h"

#include <QString>

// The article a row of the post record keeps, so that a post whose outcome was lost
// goes out again unchanged: its fields as one JSON object. The record's file is the
// user's to damage; any text reads as some article, missing fields as empty.
QString storedArticleText(const ArticleFields& article);
ArticleFields storedArticleFields(const QString& text);
