#pragma once
// What the editor windows (variable tree, property editor) need of the screen they edit: its elements and
// selection, its client size for placing new elements, and that it shows what they changed.
#include <QSize>

#include "mimic/MimicElements.h"

namespace qor {

class TScreenEditorHost {
public:
    virtual ~TScreenEditorHost() = default;
    virtual TMimicScreenModel& editedModel() = 0;
    virtual TMimicSelection& editedSelection() = 0;
    virtual QSize screenClientSize() const = 0;
    // The element's fields changed: repaint it where it stood and where it stands now.
    virtual void elementEdited(TMimicElement& element) = 0;
    // Elements were added or removed: give the new ones their controls and paint the screen again.
    virtual void elementsChanged() = 0;
    // A command beside the property editor changed the selected element (its format pasted, aligned to the
    // target): the property editor shows what the element holds now.
    virtual void selectedElementChanged() = 0;
    // The element is about to be freed: drop what shows it.
    virtual void elementRemoving(TMimicElement& element) = 0;
    // The element menu's "Property...".
    virtual void showPropertyEditor() = 0;
};

}  // namespace qor
