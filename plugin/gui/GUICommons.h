#pragma once

#include "gui/GUIDesktop.h"
#include "gui/GUI_DEFCommons.h"
#include "gui/OpenGLManager.h"
#include "processor/Listener.h"
#include "processor/ParamStructType.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

class AudioFXParameter;
class EditorConnection;

// The framework half of the editor's GUI: owns the definition, builds one multi-image per atlas
// pair and one element per record, keeps the elements in per-kind lists and a table by id,
// links them into a tree, lays them out, shows the trees of the current view, ticks every
// 16 ms and turns the controls' change records into parameter changes.
//
// The product GUI derives from it and fills in the per-tick animation (updateGUIElements) and
// the named actions (receiveData).
//
// Set-up, message thread: construct; set guiDef, editor, connection (and, if the layout should
// scale against it, minimumSize); createGUI(); startTicking().
//
// Teardown: the most-derived destructor calls shutdownOpenGL() first, so the render thread has
// stopped before any part of the object goes. This destructor then stops the timer, deletes the
// elements (each closes its own gestures), closes any gesture still open, then deletes the
// definition and last the multi-images; a
// product GUI leaves the definition to it (the render thread reads the atlas records until the
// context is detached).
class GUICommons : public OpenGLManager,
                   public Listener<ParamStructType>,
                   public juce::Timer
{
public:
    static constexpr int tickMilliseconds = 16;

    GUICommons();
    ~GUICommons() override;

    //==============================================================================
    // Construction, tree and views.

    // Builds everything from guiDef, once. A definition that check() refuses builds nothing:
    // the reasons are in getDefinitionErrors() and the GUI stays empty.
    void createGUI();
    void initElementTree (int parentId);
    void postInitElementTree (int parentId);
    void resized() override;

    // Shows the base view and, when different, the given one.
    void showView (Views view);
    void showElementTree (Views view, int parentId);
    Views getCurrentView() const noexcept { return currentView; }

    const juce::StringArray& getDefinitionErrors() const noexcept { return definitionErrors; }

    // The element with this id; null for an id outside the table.
    GUIElement* getElement (int id) const;

    //==============================================================================
    // Tick and dispatch.

    void startTicking() { startTimer (tickMilliseconds); }
    void timerCallback() override;
    // One update tick; does nothing until the OpenGL context is ready. After a new context
    // it first calls every element's initGL; at the end it asks for a frame when something
    // drawn has changed.
    void updateGUI();
    // Render thread, once per context creation: has the next tick set up every element's GL
    // state.
    void initGUIElements() override;

    // The product's per-tick animation, called between the controls' and the displays' updates.
    virtual void updateGUIElements() = 0;
    // The product's named actions: every record with index -1.
    virtual void receiveData (ParamStructType* record) = 0;
    // Control dispatch: parameter changes (undoable when asked); named actions go to
    // receiveData.
    void receive (ParamStructType* record) override;

    //==============================================================================
    // Parameters and gestures.

    // Parameter index of the processor's list; null without a connection or outside the list.
    AudioFXParameter* getParameter (int index) const;
    int getNumParameters() const;

    // Host change gestures by owner count: the first owner (a drag, a wheel movement, a text
    // entry, a click) begins the gesture, the last one to close ends it, so a host never sees
    // a change outside a gesture nor two nested ones.
    void openGesture (int parameterIndex);
    void closeGesture (int parameterIndex);
    int getGestureOwners (int parameterIndex) const;

    //==============================================================================
    // The desktop also serves the preset code's dialogs from createGUI on until the GUI goes,
    // so none of them outlives the GUI. Replacing it hands the new one over.
    void setDesktop (std::unique_ptr<GUIDesktop> newDesktop);
    GUIDesktop& getDesktop() noexcept { return *desktop; }

    //==============================================================================
    template <typename Kind>
    using Elements = std::vector<std::unique_ptr<Kind>>;

    // The elements of one kind (an element class of ElementKinds), in creation order.
    template <typename Kind>
    Elements<Kind>& elementsOf() noexcept { return owned.template of<Kind>(); }
    template <typename Kind>
    const Elements<Kind>& elementsOf() const noexcept { return owned.template of<Kind>(); }

    int32_t baseView = (int32_t) Views::Main;
    int32_t tickCount = 0;
    std::vector<GUIElement*> elements; // by id, not owning

    juce::AudioProcessorEditor* editor = nullptr; // not owned
    EditorConnection* connection = nullptr;       // the processor's; not owned, outlives the GUI
    std::unique_ptr<GUI_DEFCommons> guiDef;

    // The size the layout scales against; (0, 0) takes the size at createGUI.
    juce::Point<int> minimumSize;
    // Written into the version text fields (ElementNames::versionText) on the second ready tick.
    juce::String versionString { JucePlugin_VersionString };

private:
    bool definitionAccepted();
    void buildElements();
    template <typename Kind>
    std::unique_ptr<Kind> makeElement (typename Kind::Definition& d);
    // Updates every element of the kinds the tick updates in this phase, kind by kind.
    void updateElements (TickPhase phase);
    void dispatchParameterRecord (ParamStructType& record);
    void lendDesktop (bool lend);

    PerElementKind<Elements, ElementKinds> owned;
    Views currentView = Views::Main;
    bool built = false;
    std::atomic<bool> glStateWanted { false }; // raised by the render thread, taken by the tick
    juce::StringArray definitionErrors;
    std::vector<int> gestureOwners; // by parameter index
    std::unique_ptr<GUIDesktop> desktop;
    bool desktopLent = false; // to the preset code

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUICommons)
};
