// UIView's animation blocks: the view, as its layer's delegate, answers actionForLayer with a basic (or
// spring) animation of the block's timing for every animatable property changed inside a block; the
// layer stores the new model value at once and animates its presentation from the old one.
#include "UIKit/UIView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CASpringAnimation.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransition.h"

namespace {

// A stack of blocks decides how a view's property changes look: the innermost block gives its
// duration, delay and timing to actionForLayer, which builds an animation and registers it with
// the block's completion group. A block is pushed and a transaction opened before the changes run;
// then the transaction is committed, the block popped, and the group sealed last. Stopped
// animations report through their delegates, and the group fires once it is sealed with none
// pending. The stack and this switch are global and unlocked, so use belongs on one thread. With
// the switch off actionForLayer makes no animation, but completions still run.
bool animationsEnabled = true;

// The completion of one block: runs once every animation the block made has stopped, with finished
// = YES only when none was removed or replaced early; on the next run-loop turn when there were none.
class AnimationCompletionGroup : public std::enable_shared_from_this<AnimationCompletionGroup> {
public:
    explicit AnimationCompletionGroup(UIView::Completion completion) : _completion(std::move(completion)) {}
    // For the begin/commit form, whose handlers are known only at commit. It has to be called
    // before seal, since from then on the group may fire.
    void setCompletion(UIView::Completion completion) { _completion = std::move(completion); }
    void animationAdded() { ++_pending; }
    void animationStopped(bool finished) {
        if (!finished) _finished = false;
        // Reaching zero before the seal fires nothing: an animation may stop while its block is
        // still running, and a later change can raise the count again. The seal then finds zero
        // and posts the completion itself.
        if (--_pending == 0 && _sealed) fire();
    }
    // The block has ended: no animations will be added any more.
    void seal() {
        _sealed = true;
        if (_pending == 0) {
            // The posted block owns the group, because the animation block that held it may be
            // gone by the next turn. shared_from_this needs the group to be made with make_shared.
            auto self = shared_from_this();
            NSRunLoop::mainRunLoop()->performBlock([self] { self->fire(); });
        }
    }

private:
    void fire() {
        if (_fired) return;
        // Set before the completion runs, so a completion that leads back here returns at once.
        // Moving the function out also releases its captures when the call ends.
        _fired = true;
        if (auto completion = std::move(_completion)) completion(_finished);
    }
    UIView::Completion _completion;
    int _pending = 0;
    bool _finished = true;
    bool _sealed = false;
    bool _fired = false;
};

// One animation a block made for one layer property.
class BlockAnimationDelegate : public CAAnimationDelegate {
public:
    // Registers with the group on construction, so the count is raised before the animation
    // reaches a layer. Make the delegate before the group is sealed, and give it to an animation
    // that will report its stop, or the completion waits for ever.
    BlockAnimationDelegate(std::shared_ptr<AnimationCompletionGroup> group, std::function<void()> stopped)
        : group(std::move(group)), stopped(std::move(stopped)) {
        this->group->animationAdded();
    }
    void animationDidStop(CAAnimation&, bool finished) override {
        // A second stop report would lower the group's count, and the view's touch counter, twice
        // for one animation.
        if (done) return;
        done = true;
        // Runs before the group is told, so the touch counter is already lowered if this stop
        // fires the completion.
        if (stopped) stopped();
        // Replaced by a later change in the same block: that one speaks for the property.
        group->animationStopped(finished || superseded);
    }
    std::shared_ptr<AnimationCompletionGroup> group;
    std::function<void()> stopped;
    // Start value of the property's first change in the block, handed on from delegate to delegate
    // when the property is changed again.
    CAValue fromValue;
    bool superseded = false;
    bool done = false;
};

struct AnimationBlock {
    NSTimeInterval duration = 0;
    NSTimeInterval delay = 0;
    UIViewAnimationOptions options = 0;
    bool disabled = false;  // performWithoutAnimation, transitions' content
    bool spring = false;
    // Read by actionForLayer only when spring is set. A spring block in turn leaves timing null.
    CGFloat damping = 1, velocity = 0;
    CAMediaTimingFunction::Ptr timing;
    std::shared_ptr<AnimationCompletionGroup> group;
    // The latest delegate for a layer and key. The layer pointer serves as identity and is not
    // dereferenced through this map.
    std::map<std::pair<const CALayer*, std::string>, std::shared_ptr<BlockAnimationDelegate>> made;
    // Views that received an animation from this block, once each; the LayoutSubviews option lays
    // these out.
    std::vector<std::weak_ptr<UIView>> changedViews;
    std::vector<std::pair<std::weak_ptr<UIView>, UIViewAnimationTransition>> transitions;
    // Zero means not set. A positive count takes precedence over the endless Repeat option.
    float repeatCount = 0;  // the older form's settings
    bool repeatAutoreverses = false;
    bool begun = false;     // by beginAnimations
    std::string animationID;
    void* context = nullptr;
    // Not called from here: commitAnimations puts it into the completion, which keeps it alive
    // until the group has fired.
    std::shared_ptr<NSObject> delegate;
    std::function<void(const std::string&, void*)> willStart;
    std::function<void(const std::string&, bool, void*)> didStop;
};

// The last element is the innermost block. A push can move the elements, so a reference or pointer
// to a block must not be kept across code that may open another one.
std::vector<AnimationBlock>& blocks() {
    static std::vector<AnimationBlock> stack;
    return stack;
}

CAMediaTimingFunction::Ptr timingForCurve(UIViewAnimationCurve curve) {
    switch (curve) {
        case UIViewAnimationCurveEaseIn: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
        case UIViewAnimationCurveEaseOut: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
        case UIViewAnimationCurveLinear: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
        default: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}

// The curve sits in bits 16 and 17, so options of 0x20000 give curve value 2. setAnimationCurve
// writes the same two bits.
UIViewAnimationCurve curveOfOptions(UIViewAnimationOptions options) {
    return UIViewAnimationCurve((options >> 16) & 3);
}

// Stiffness and damping of a unit-mass spring that settles within the duration at the damping ratio.
void springParameters(NSTimeInterval duration, CGFloat ratio, CGFloat* stiffness, CGFloat* damping) {
    // A ratio of 0 would mean no decay and so no settling time to search for; above 1 the spring
    // would be overdamped.
    ratio = std::clamp<CGFloat>(ratio, 0.01, 1);
    auto probe = CASpringAnimation::animationWithKeyPath("position");
    CGFloat low = 0.1, high = 2000;
    for (int i = 0; i < 40; ++i) {
        // Geometric mean, as the range spans several orders of magnitude. The first probe is
        // sqrt(0.1 * 2000), about 14.14, giving stiffness 200 and, at ratio 0.5, damping 14.14.
        CGFloat omega = std::sqrt(low * high);
        probe->setStiffness(omega * omega);
        probe->setDamping(2 * ratio * omega);
        // A stiffer spring at the same ratio settles sooner, so too long a time raises the lower
        // bound. The result is taken from high, the side whose probes settled in time.
        if (probe->settlingDuration() > duration) low = omega;
        else high = omega;
    }
    *stiffness = high * high;
    *damping = 2 * ratio * high;
}

// Runs a block with implicit animations of views off (and the layer's own actions too).
void runWithoutActions(const std::function<void()>& actions) {
    if (!actions) return;
    // Outside every block views animate nothing already: no disabled block to stand on top (every view
    // made runs this once).
    const bool inBlock = !blocks().empty();
    if (inBlock) {
        AnimationBlock block;
        // A disabled block on top hides the enclosing one: actionForLayer returns no animation,
        // and the setAnimation calls leave the outer block's settings alone.
        block.disabled = true;
        blocks().push_back(std::move(block));
    }
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    actions();
    CATransaction::commit();
    if (inBlock) blocks().pop_back();
}

CATransition::Ptr transitionForOptions(UIViewAnimationOptions options) {
    auto transition = CATransition::animation();
    // The transition is a three-bit number in bits 20 to 22, not separate flags, so it is masked
    // and compared as a whole. No match gives null, which callers take as no transition.
    switch (options & (7u << 20)) {
        case UIViewAnimationOptionTransitionCrossDissolve: transition->setType(kCATransitionFade); break;
        case UIViewAnimationOptionTransitionFlipFromLeft:
            transition->setType("oglFlip");
            transition->setSubtype(kCATransitionFromLeft);
            break;
        case UIViewAnimationOptionTransitionFlipFromRight:
            transition->setType("oglFlip");
            transition->setSubtype(kCATransitionFromRight);
            break;
        case UIViewAnimationOptionTransitionFlipFromTop:
            transition->setType("oglFlip");
            transition->setSubtype(kCATransitionFromTop);
            break;
        case UIViewAnimationOptionTransitionFlipFromBottom:
            transition->setType("oglFlip");
            transition->setSubtype(kCATransitionFromBottom);
            break;
        case UIViewAnimationOptionTransitionCurlUp:
            transition->setType("pageCurl");
            transition->setSubtype(kCATransitionFromBottom);
            break;
        case UIViewAnimationOptionTransitionCurlDown:
            transition->setType("pageUnCurl");
            transition->setSubtype(kCATransitionFromTop);
            break;
        default: return nullptr;
    }
    return transition;
}

// Brings the older enum into the options form, so both interfaces share transitionForOptions. The
// None result ends there as a null transition.
UIViewAnimationOptions optionsForTransition(UIViewAnimationTransition transition) {
    switch (transition) {
        case UIViewAnimationTransitionFlipFromLeft: return UIViewAnimationOptionTransitionFlipFromLeft;
        case UIViewAnimationTransitionFlipFromRight: return UIViewAnimationOptionTransitionFlipFromRight;
        case UIViewAnimationTransitionCurlUp: return UIViewAnimationOptionTransitionCurlUp;
        case UIViewAnimationTransitionCurlDown: return UIViewAnimationOptionTransitionCurlDown;
        default: return UIViewAnimationOptionTransitionNone;
    }
}

// Adds a transition to the view's layer; its end completes the group.
void addTransition(const UIView::Ptr& view, CATransition::Ptr transition, NSTimeInterval duration,
                   NSTimeInterval delay, UIViewAnimationOptions options, const std::shared_ptr<AnimationCompletionGroup>& group) {
    transition->setDuration(duration);
    if (delay > 0) {
        transition->setBeginTime(CACurrentMediaTime() + delay);
        // Shows the transition's starting state during the delay; without it the new content would
        // appear at once and the transition would start later.
        transition->setFillMode(kCAFillModeBackwards);
    }
    transition->setTimingFunction(timingForCurve(curveOfOptions(options)));
    // The null callback means a transition does not touch the view's interaction counter. Making
    // the delegate raises the group's count, so the caller must seal afterwards.
    transition->setDelegate(std::make_shared<BlockAnimationDelegate>(group, nullptr));
    view->layer()->addAnimation(transition, kCATransition);
}

void runBlock(AnimationBlock block, const UIView::Animations& animations) {
    // Group, options and duration are taken out first because the block is moved onto the stack
    // below.
    auto group = block.group;
    UIViewAnimationOptions options = block.options;
    NSTimeInterval duration = block.duration;
    blocks().push_back(std::move(block));
    CATransaction::begin();
    CATransaction::setAnimationDuration(duration);
    if (animations) animations();
    // Laid out inside the block, so what the layout moves animates with the rest.
    if (options & UIViewAnimationOptionLayoutSubviews) {
        // Copied because layout can change further views, and actionForLayer then appends to the
        // block's own list during the loop.
        auto changed = blocks().back().changedViews;
        for (auto& weak : changed)
            if (auto view = weak.lock()) view->layoutIfNeeded();
    }
    // Settings changed inside the block (setAnimationDuration ...) count for its transitions too.
    const AnimationBlock& done = blocks().back();
    auto transitions = done.transitions;
    for (auto& [weak, style] : transitions)
        if (auto view = weak.lock())
            if (auto transition = transitionForOptions(optionsForTransition(style)))
                addTransition(view, transition, done.duration, done.delay, done.options, group);
    CATransaction::commit();
    blocks().pop_back();
    // Sealed after the pop, when no further change can reach this block. With nothing animated,
    // the completion follows on the next run-loop turn.
    group->seal();
}

}  // namespace

void UIView::animateWithDuration(NSTimeInterval duration, Animations animations) {
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDuration(NSTimeInterval duration, Animations animations, Completion completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, UIViewAnimationOptions options,
                                 Animations animations, Completion completion) {
    AnimationBlock block;
    block.duration = std::max<NSTimeInterval>(0, duration);
    block.delay = std::max<NSTimeInterval>(0, delay);
    block.options = options;
    block.timing = timingForCurve(curveOfOptions(options));
    block.group = std::make_shared<AnimationCompletionGroup>(std::move(completion));
    // Zero duration alone does not skip the block. With duration 0 and delay 0.5 it still runs,
    // and actionForLayer makes a one-microsecond animation that holds the old value for half a
    // second.
    if (!animationsEnabled || (block.duration <= 0 && block.delay <= 0)) {
        runWithoutActions(animations);
        // The group is empty here, so the completion still comes, on the next turn and with
        // finished true.
        block.group->seal();
        return;
    }
    runBlock(std::move(block), animations);
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, CGFloat dampingRatio,
                                 CGFloat velocity, UIViewAnimationOptions options, Animations animations,
                                 Completion completion) {
    AnimationBlock block;
    block.duration = std::max<NSTimeInterval>(0, duration);
    block.delay = std::max<NSTimeInterval>(0, delay);
    block.options = options;
    block.spring = true;
    // Stored as given; springParameters clamps it to the range 0.01 to 1 when an animation is
    // made.
    block.damping = dampingRatio;
    block.velocity = velocity;
    block.group = std::make_shared<AnimationCompletionGroup>(std::move(completion));
    if (!animationsEnabled || (block.duration <= 0 && block.delay <= 0)) {
        runWithoutActions(animations);
        block.group->seal();
        return;
    }
    runBlock(std::move(block), animations);
}

void UIView::transitionWithView(const Ptr& view, NSTimeInterval duration, UIViewAnimationOptions options,
                                Animations animations, Completion completion) {
    auto group = std::make_shared<AnimationCompletionGroup>(std::move(completion));
    // Null when there is no view, animations are off, the duration is not positive or the options
    // name no transition. The changes are then made without animation and the sealed empty group
    // completes on the next turn.
    auto transition = view && animationsEnabled && duration > 0 ? transitionForOptions(options) : nullptr;
    // The content changes at once; the transition shows the change. Animated content keeps its own animations.
    if (transition && (options & UIViewAnimationOptionAllowAnimatedContent)) {
        AnimationBlock block;
        block.duration = duration;
        block.options = options;
        block.timing = timingForCurve(curveOfOptions(options));
        // Shares the group with the transition, so the completion waits for both the content's
        // animations and the transition.
        block.group = group;
        blocks().push_back(std::move(block));
        CATransaction::begin();
        if (animations) animations();
        CATransaction::commit();
        blocks().pop_back();
    } else {
        runWithoutActions(animations);
    }
    // Added after the changes but before the seal; sealing first would let the group complete
    // without waiting for the transition.
    if (transition) addTransition(view, transition, duration, 0, options, group);
    group->seal();
}

void UIView::transitionFromView(const Ptr& fromView, const Ptr& toView, NSTimeInterval duration,
                                UIViewAnimationOptions options, Completion completion) {
    if (!fromView || !toView) {
        if (completion) NSRunLoop::mainRunLoop()->performBlock([completion] { completion(true); });
        return;
    }
    auto container = fromView->superview();
    auto swap = [fromView, toView, options, container] {
        // In this mode both views stay in the hierarchy and just trade visibility.
        if (options & UIViewAnimationOptionShowHideTransitionViews) {
            fromView->setHidden(true);
            toView->setHidden(false);
            return;
        }
        if (container) {
            // fromView marks the position in the container, so toView goes in before fromView is
            // removed.
            container->insertSubviewAbove(toView, fromView);
            fromView->removeFromSuperview();
        }
    };
    // Without a superview there is no layer to carry the transition, so the swap is immediate and
    // the completion gets true on the next turn.
    if (!container) {
        runWithoutActions(swap);
        if (completion) NSRunLoop::mainRunLoop()->performBlock([completion] { completion(true); });
        return;
    }
    // The transition runs on the container, whose content the swap changes. Clearing
    // AllowAnimatedContent sends the swap through runWithoutActions, so the views' own changes do
    // not animate beneath it.
    transitionWithView(container, duration, options & ~UIViewAnimationOptionAllowAnimatedContent, swap,
                       std::move(completion));
}

void UIView::performWithoutAnimation(const Animations& actions) { runWithoutActions(actions); }

// Read at block start and again at each property change; animations already running are left as
// they are.
void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }
bool UIView::areAnimationsEnabled() { return animationsEnabled; }

// Leaves a block on the stack and a transaction open, so it must be paired with commitAnimations.
// Until then, property changes anywhere use this block, with 0.2 seconds and ease-in-out unless
// set otherwise.
void UIView::beginAnimations(const std::string& animationID, void* context) {
    AnimationBlock block;
    block.duration = 0.2;
    block.timing = timingForCurve(UIViewAnimationCurveEaseInOut);
    block.group = std::make_shared<AnimationCompletionGroup>(nullptr);
    block.begun = true;
    block.animationID = animationID;
    block.context = context;
    blocks().push_back(std::move(block));
    CATransaction::begin();
}

void UIView::commitAnimations() {
    // Only a block opened by beginAnimations is closed here. A stray call inside
    // animateWithDuration does nothing, so it cannot pop a block that runBlock still needs.
    if (blocks().empty() || !blocks().back().begun) return;
    AnimationBlock& block = blocks().back();
    auto transitions = std::move(block.transitions);
    for (auto& [weak, style] : transitions)
        if (auto view = weak.lock())
            if (auto transition = transitionForOptions(optionsForTransition(style)))
                addTransition(view, transition, block.duration, block.delay, block.options, block.group);
    CATransaction::commit();
    // What is needed later is copied or moved out first, because the pop destroys the block behind
    // the reference.
    auto group = block.group;
    auto id = block.animationID;
    void* context = block.context;
    auto delegate = block.delegate;
    auto willStart = std::move(block.willStart);
    auto didStop = std::move(block.didStop);
    blocks().pop_back();
    // Posted before the seal, so for a block without animations the start handler is queued ahead
    // of the stop handler.
    if (willStart) NSRunLoop::mainRunLoop()->performBlock([willStart, id, context] { willStart(id, context); });
    group->setCompletion([didStop, id, context, delegate](bool finished) {
        if (didStop) didStop(id, finished, context);
    });
    group->seal();
}

namespace {
// The innermost block, or null when there is none or it is disabled, which makes the setters below
// do nothing. It also accepts blocks opened by animateWithDuration. The pointer holds only until
// the stack next changes.
AnimationBlock* settableBlock() { return blocks().empty() || blocks().back().disabled ? nullptr : &blocks().back(); }
}  // namespace

// Applies to later changes, as actionForLayer reads the duration at each one. In a begun block, a
// position change, then a duration of 1, then an opacity change give 0.2 and 1 seconds.
void UIView::setAnimationDuration(NSTimeInterval duration) {
    if (auto block = settableBlock()) block->duration = std::max<NSTimeInterval>(0, duration);
}

void UIView::setAnimationDelay(NSTimeInterval delay) {
    if (auto block = settableBlock()) block->delay = std::max<NSTimeInterval>(0, delay);
}

void UIView::setAnimationRepeatCount(float count) {
    if (auto block = settableBlock()) block->repeatCount = count;
}

void UIView::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto block = settableBlock()) block->repeatAutoreverses = autoreverses;
}

// The argument has no effect: actionForLayer already starts from the presented value when the
// property is being animated.
void UIView::setAnimationBeginsFromCurrentState(bool) {}

void UIView::setAnimationDelegate(std::shared_ptr<NSObject> delegate) {
    if (auto block = settableBlock()) block->delegate = std::move(delegate);
}

void UIView::setAnimationWillStartSelector(std::function<void(const std::string&, void*)> handler) {
    if (auto block = settableBlock()) block->willStart = std::move(handler);
}

void UIView::setAnimationDidStopSelector(std::function<void(const std::string&, bool, void*)> handler) {
    if (auto block = settableBlock()) block->didStop = std::move(handler);
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    auto block = settableBlock();
    if (!block) return;
    block->timing = timingForCurve(curve);
    // The old curve is cleared before the new one is set. From 0x10000, curve value 2 gives
    // 0x20000; a plain OR would give 0x30000, which reads as 3. Transitions take their curve from
    // these bits, property animations from timing.
    block->options = (block->options & ~(3u << 16)) | (UIViewAnimationOptions(curve) << 16);
}

void UIView::setAnimationTransition(UIViewAnimationTransition transition, const Ptr& view, bool) {
    auto block = settableBlock();
    if (!block || !view || transition == UIViewAnimationTransitionNone) return;
    // Kept until the block ends, so the transition covers changes made after this call too. The
    // view is held weakly, and one that has gone by then is skipped.
    block->transitions.push_back({view, transition});
}

NSTimeInterval UIView::inheritedAnimationDuration() {
    if (blocks().empty() || blocks().back().disabled) return 0;
    return blocks().back().duration;
}

std::shared_ptr<CAAnimation> UIView::actionForLayer(CALayer& layer, const std::string& key) {
    // Only the view's own backing layer is answered for; another layer with this delegate gets no
    // block animation.
    if (&layer != _layer.get() || blocks().empty() || !animationsEnabled) return nullptr;
    AnimationBlock& block = blocks().back();
    if (block.disabled || !layer.isAnimatableKey(key)) return nullptr;

    // From what the layer shows now (mid-animation the presented value), or, when the block changes the
    // property again, from where its first change started.
    CAValue from;
    auto madeKey = std::make_pair(static_cast<const CALayer*>(&layer), key);
    if (auto it = block.made.find(madeKey); it != block.made.end()) {
        // With x at 0, setting 50 and then 100 in one block animates from 0 to 100. The layer's
        // model value is already 50 by then and would make the start jump.
        from = it->second->fromValue;
        // Marked before the new animation replaces the old one, so the old one's early stop does
        // not turn the block's finished flag to false.
        it->second->superseded = true;
    } else if (layer.animationForKey(key)) {
        // If a move from 0 to 100 is interrupted while 40 is shown, the new animation starts at
        // 40; the model value is already 100.
        from = layer.presentationLayer()->valueForKeyPath(key);
    } else {
        from = layer.valueForKeyPath(key);
    }

    std::shared_ptr<CABasicAnimation> animation;
    if (block.spring) {
        auto spring = CASpringAnimation::animationWithKeyPath(key);
        CGFloat stiffness, damping;
        springParameters(block.duration, block.damping, &stiffness, &damping);
        spring->setStiffness(stiffness);
        spring->setDamping(damping);
        spring->setInitialVelocity(block.velocity);
        animation = spring;
    } else {
        animation = CABasicAnimation::animationWithKeyPath(key);
        animation->setTimingFunction(block.timing);
    }
    // No end value is set: a basic animation with just a start value runs to the layer's current
    // model value, which is the new one.
    animation->setFromValue(from);
    // Core Animation takes a duration of 0 as unset and uses the transaction's instead, so a tiny
    // positive one stands in.
    animation->setDuration(block.duration > 0 ? block.duration : 1e-6);
    if (block.delay > 0) {
        animation->setBeginTime(CACurrentMediaTime() + block.delay);
        animation->setFillMode(kCAFillModeBackwards);
    }
    // An endless animation does not finish by itself, so the block's completion waits until it is
    // removed or replaced.
    if (block.options & UIViewAnimationOptionRepeat) animation->setRepeatCount(HUGE_VALF);
    if (block.repeatCount > 0) animation->setRepeatCount(block.repeatCount);
    if ((block.options & UIViewAnimationOptionAutoreverse) || block.repeatAutoreverses) animation->setAutoreverses(true);

    // Without AllowUserInteraction the view takes no touches while it animates.
    std::function<void()> stopped;
    if (!(block.options & UIViewAnimationOptionAllowUserInteraction)) {
        // One count per animation, not per view: three changed properties add 3, and the count
        // returns to its former value after the third has stopped.
        ++_animationsBlockingInteraction;
        // Held weakly so a running animation does not keep the view alive; if the view has gone
        // there is no counter to lower.
        auto weak = NSWeak(this);
        stopped = [weak] {
            if (auto view = weak.lock()) --view->_animationsBlockingInteraction;
        };
    }
    auto delegate = std::make_shared<BlockAnimationDelegate>(block.group, std::move(stopped));
    delegate->fromValue = from;
    animation->setDelegate(delegate);
    // Takes the place of a superseded delegate, so a third change of the property finds this one
    // and its start value.
    block.made[madeKey] = delegate;
    auto self = this->self<UIView>();
    // This method runs once per changed property, so the check keeps a view from being listed, and
    // later laid out, several times.
    if (std::none_of(block.changedViews.begin(), block.changedViews.end(),
                     [&](const std::weak_ptr<UIView>& w) { return w.lock() == self; }))
        block.changedViews.push_back(self);
    return animation;
}
