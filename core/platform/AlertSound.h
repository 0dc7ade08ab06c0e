#pragma once

// The system's alert sound, through the host's alert channel; silent when none is registered.
void playAlertSound();
