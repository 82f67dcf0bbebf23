# Sourced by StepsScript.sh after activate-from-live.steps (--then): the activation went to the reset camera on the
# phone's network, the live page came back, and the new password is nowhere in the program's log.
if ! grep -q 'activation of HSRESET001' "$home/program.log"; then echo "the camera was not activated"; exit 1; fi
if grep -q 'Reset-pass-1' "$home/program.log"; then echo "the new password is in the program's log"; exit 1; fi
