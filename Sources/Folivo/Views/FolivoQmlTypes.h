#pragma once

#include "SearchModel.h"
#include "SearchViewModel.h"

#include <QtQml/qqml.h>

// Folivo's search types as its views know them; made in C++ only.
struct SearchModelForeign
{
    Q_GADGET
    QML_FOREIGN(SearchModel)
    QML_NAMED_ELEMENT(SearchModel)
    QML_UNCREATABLE("Made by the search window")
};

struct SearchViewModelForeign
{
    Q_GADGET
    QML_FOREIGN(SearchViewModel)
    QML_NAMED_ELEMENT(SearchViewModel)
    QML_UNCREATABLE("Made by the search window")
};
