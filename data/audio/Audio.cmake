# The title's sounds, made at data-build time into the install folder's
# audio/ (where the platform's audio finder looks first):
#   - letter voices: every speaker of speakers.txt says each letter's name
#     (Global_<speaker>_Ltr_<A..Z>.ogg, and Zed in UK English; the UK names
#     of A..Y again in en-gb/) and Bront, Fennet
#     and QF each letter's sound (Global_<speaker>_Snd_<letter><suffix>.ogg) from
#     the phonemes of letters.txt; espeak-ng speaks, mkvoice trims and levels;
#   - the sound effects of effects.txt and the tunes of tunes.txt: sox synthesis;
#   - the letter songs Music_ZORVA_<A..Z>.ogg (and Zed, and A..Y in en-gb/): a
#     tune with the letter's name sung over it.
# Each file has its own rule and a recipe file holding its exact commands,
# rewritten only when they change: editing one line makes one file again
# (the spoken lines and letters: one batch of them).
#
# In: DEMO_OUT, ESPEAK_NG, SOX. Out: AUDIO_FILES (every file made).

set(AUDIO_SRC ${CMAKE_CURRENT_LIST_DIR})
set(AUDIO_OUT ${DEMO_OUT}/audio)
set(AUDIO_WORK ${CMAKE_CURRENT_BINARY_DIR}/audio)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  ${AUDIO_SRC}/speakers.txt ${AUDIO_SRC}/letters.txt ${AUDIO_SRC}/effects.txt ${AUDIO_SRC}/tunes.txt)
set(AUDIO_FILES)
set(AUDIO_UK en-gb)
set(AUDIO_RATE 22050)
set(AUDIO_SYNTH_RATE 44100)
# A letter's sound is one sound held, not a sentence: it is said at the
# synthesiser's own pitch range whatever its speaker's sentences take, as a
# wide range sets the held "lll" or "nnn" rising and falling, and the holding
# then dips by 10 to 25 dB at each seam.
set(AUDIO_SOUND_RANGE 50)
# The loudness every voice is levelled to and every effect (dBFS, see mkvoice).
set(AUDIO_VOICE_LEVEL -20)
set(AUDIO_EFFECT_LEVEL -18)

# The folders the sounds go into, made once (the stamp lives inside the
# output folder, so a deleted folder is made again).
set(AUDIO_FOLDERS ${AUDIO_OUT}/.folders)
add_custom_command(OUTPUT ${AUDIO_FOLDERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${AUDIO_OUT} ${AUDIO_OUT}/${AUDIO_UK} ${AUDIO_WORK}/wav ${AUDIO_WORK}/wav/${AUDIO_UK}
  COMMAND ${CMAKE_COMMAND} -E touch ${AUDIO_FOLDERS}
  VERBATIM)

# One sound file: the commands (COMMAND ... COMMAND ...) that make
# ${AUDIO_OUT}/<name> from nothing but the recipe (and MORE files made by
# other rules, when given after MORE).
function(_audio_file name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MORE")
  set(commands ${arg_UNPARSED_ARGUMENTS})
  set(recipe ${AUDIO_WORK}/recipes/${name}.txt)
  string(REPLACE ";" " " text "${commands}")
  file(CONFIGURE OUTPUT ${recipe} CONTENT "${text}\n" @ONLY)
  add_custom_command(OUTPUT ${AUDIO_OUT}/${name}
    ${commands}
    DEPENDS ${recipe} ${AUDIO_FOLDERS} ${arg_MORE}
    VERBATIM)
  set(AUDIO_FILES ${AUDIO_FILES} ${AUDIO_OUT}/${name} PARENT_SCOPE)
endfunction()

# Speech into <name>: espeak-ng says TEXT (phonemes in [[ ]]) in each of the
# VOICES ("voice pitch range speed" fours, mixed when more than one), then mkvoice
# cuts the silence, levels it to the voices' loudness, fades its end and
# writes it (16-bit WAV or Ogg Vorbis). Extra mkvoice options follow OPTIONS.
# The sounds are made in batches (_audio_speech_batches below): mkvoice says
# them with espeak-ng's library, started once per batch, exactly as the
# espeak-ng program would.
function(_audio_speech name text)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "VOICES;OPTIONS")
  set(args --level ${AUDIO_VOICE_LEVEL} ${arg_OPTIONS})
  list(LENGTH arg_VOICES count)
  math(EXPR last "${count} / 4 - 1")
  foreach(n RANGE ${last})
    math(EXPR at "${n} * 4")
    list(SUBLIST arg_VOICES ${at} 4 v)
    list(GET v 0 voice)
    list(GET v 1 pitch)
    list(GET v 2 range)
    list(GET v 3 speed)
    list(APPEND args --range ${range} --say ${voice} ${pitch} ${speed} "${text}" ${AUDIO_WORK}/wav/${name}.${n}.wav)
  endforeach()
  list(APPEND args ${AUDIO_OUT}/${name})
  string(REPLACE ";" "\t" line "${args}")
  set_property(GLOBAL APPEND PROPERTY _audio_speech_jobs "${line}")
  set(AUDIO_FILES ${AUDIO_FILES} ${AUDIO_OUT}/${name} PARENT_SCOPE)
endfunction()

# One rule per AUDIO_SPEECH_BATCH sounds said: its list holds each sound's
# mkvoice arguments and is rewritten only when they change, so that editing
# one line makes its batch again.
set(AUDIO_SPEECH_BATCH 32)
function(_audio_speech_batches)
  get_property(jobs GLOBAL PROPERTY _audio_speech_jobs)
  list(LENGTH jobs count)
  set(batch 0)
  set(at 0)
  while(at LESS count)
    list(SUBLIST jobs ${at} ${AUDIO_SPEECH_BATCH} some)
    set(outputs)
    foreach(job IN LISTS some)
      string(REGEX MATCH "[^\t]+$" out "${job}")
      list(APPEND outputs ${out})
    endforeach()
    set(list ${AUDIO_WORK}/speech/batch${batch}.txt)
    string(REPLACE ";" "\n" text "${some}")
    file(CONFIGURE OUTPUT ${list} CONTENT "${text}\n" @ONLY)
    add_custom_command(OUTPUT ${outputs}
      COMMAND mkvoice --batch ${list}
      DEPENDS ${list} ${AUDIO_FOLDERS} mkvoice
      COMMENT "Speech ${batch}"
      VERBATIM)
    math(EXPR at "${at} + ${AUDIO_SPEECH_BATCH}")
    math(EXPR batch "${batch} + 1")
  endwhile()
endfunction()

# The voice list the checks of the built data read: "file speaker kind" per
# voice file (kind: line, name, sound).
set(AUDIO_VOICE_LIST ${AUDIO_WORK}/voices.txt)
set(_voice_list "# Every voice file the data build makes: file speaker kind\n")
macro(_audio_list_voice file speaker kind)
  string(APPEND _voice_list "${file} ${speaker} ${kind}\n")
endmacro()

# A note sequence ("C4/2 E4 - G4") as sox synth parts for OUT, beats at tempo;
# BEATS gets the notes' beats. Each note ends on the sample its beat ends on
# (counted from the start), so the parts add up to the score's length exactly.
function(_audio_notes out beats_out tempo instrument)
  set(parts)
  set(beat 0)
  set(at 0)
  foreach(note IN LISTS ARGN)
    set(beats 1)
    if(note MATCHES "^([^/]+)/([0-9]+)$")
      set(note ${CMAKE_MATCH_1})
      set(beats ${CMAKE_MATCH_2})
    endif()
    math(EXPR beat "${beat} + ${beats}")
    math(EXPR end "${beat} * 60 * ${AUDIO_SYNTH_RATE} / ${tempo}")
    math(EXPR samples "${end} - ${at}")
    set(at ${end})
    if(parts)
      list(APPEND parts ":")
    endif()
    if(note STREQUAL "-")
      list(APPEND parts synth ${samples}s sine 0)
    else()
      list(APPEND parts synth ${samples}s ${instrument} ${note})
    endif()
  endforeach()
  set(${out} ${parts} PARENT_SCOPE)
  set(${beats_out} ${beat} PARENT_SCOPE)
endfunction()

# The commands that make a tune's melody and bass apart (synthesised at the
# rate sox's pluck needs, counting a note's samples at that rate) and mix them into
# OUT at the sounds' rate (work files beside WORK): notes "melody | bass", the
# mix's volumes, then the effects before the rate change. BEATS gets the
# score's beats (melody and bass must have as many).
function(_audio_tune_commands var beats_var work out tempo notes melody_volume bass_volume)
  list(FIND notes "|" bar)
  list(SUBLIST notes 0 ${bar} melody)
  math(EXPR after "${bar} + 1")
  list(SUBLIST notes ${after} -1 bass)
  _audio_notes(melody_parts melody_beats ${tempo} pluck ${melody})
  _audio_notes(bass_parts bass_beats ${tempo} pluck ${bass})
  if(NOT melody_beats EQUAL bass_beats)
    message(FATAL_ERROR "${AUDIO_SRC}/tunes.txt: ${out}: the melody has ${melody_beats} beats, the bass ${bass_beats}")
  endif()
  # The rate change is asked for by name: left to sox, it comes after the
  # effects, and a fade then reckons the tune's end at half its length.
  set(${var}
    COMMAND ${SOX} -G -r ${AUDIO_SYNTH_RATE} -c 1 -n ${work}.melody.wav ${melody_parts}
    COMMAND ${SOX} -G -r ${AUDIO_SYNTH_RATE} -c 1 -n ${work}.bass.wav ${bass_parts}
    COMMAND ${SOX} -G -m -v ${melody_volume} ${work}.melody.wav -v ${bass_volume} ${work}.bass.wav
            ${out} ${ARGN} rate ${AUDIO_RATE}
    PARENT_SCOPE)
  set(${beats_var} ${melody_beats} PARENT_SCOPE)
endfunction()

# A tune into <name>, with some room, exactly as long as its score: the loop
# plays every beat of it.
function(_audio_tune name tempo)
  # The loop's seam is silent: a 20 ms fade-in (a shorter one leaves Ogg
  # Vorbis's pre-echo of the first pluck on the first sample) and the last
  # note's tail faded out within its own beats, so the tune starts again
  # without a click.
  set(bits)
  if(name MATCHES "[.]wav$")
    set(bits -b 16)
  endif()
  set(work ${AUDIO_WORK}/wav/${name})
  _audio_tune_commands(commands beats ${work} ${work}.mix.wav ${tempo} "${ARGN}" 0.55 0.45 reverb 25)
  math(EXPR samples "${beats} * 60 * ${AUDIO_RATE} / ${tempo}")
  _audio_file(${name} ${commands}
    COMMAND ${SOX} ${work}.mix.wav ${bits} ${AUDIO_OUT}/${name}
            pad 0 100s trim 0 ${samples}s norm -4 fade h 0.02 -0 0.3)
  set(AUDIO_FILES ${AUDIO_FILES} PARENT_SCOPE)
endfunction()

# ---- letter voices -------------------------------------------------------------
# The UK locale's own letter names and songs (A to Y; its Z is Zed) go into
# en-gb/ (AUDIO_UK), which the platform's audio finder searches first on a UK
# device.
content_read_table(${AUDIO_SRC}/speakers.txt _speaker)
content_read_table(${AUDIO_SRC}/letters.txt _letter)
set(_speakers)
foreach(n IN LISTS _speaker)
  list(GET _speaker_${n} 1 who)
  list(GET _speaker_${n} 2 us)
  list(GET _speaker_${n} 3 uk)
  list(GET _speaker_${n} 4 pitch)
  list(GET _speaker_${n} 5 range)
  list(GET _speaker_${n} 6 speed)
  list(GET _speaker_${n} 7 letters)
  set(_voice_${who} ${us} ${uk} ${pitch} ${range} ${speed})
  list(APPEND _speakers ${who})
  if(letters STREQUAL "none")
    continue()
  endif()
  foreach(l IN LISTS _letter)
    list(GET _letter_${l} 0 letter)
    list(GET _letter_${l} 1 suffix)
    list(GET _letter_${l} 2 phonemes)
    list(GET _letter_${l} 3 hold)
    list(GET _letter_${l} 4 release)
    list(GET _letter_${l} 5 hiss)
    _audio_speech(Global_${who}_Ltr_${letter}.ogg ${letter} VOICES ${us} ${pitch} ${range} ${speed})
    _audio_list_voice(Global_${who}_Ltr_${letter}.ogg ${who} name)
    if(NOT letter STREQUAL "Z")
      _audio_speech(${AUDIO_UK}/Global_${who}_Ltr_${letter}.ogg ${letter} VOICES ${uk} ${pitch} ${range} ${speed})
      _audio_list_voice(${AUDIO_UK}/Global_${who}_Ltr_${letter}.ogg ${who} name)
    endif()
    if(letters STREQUAL "names+sounds")
      set(options --hold ${hold})
      if(NOT release STREQUAL "0")
        list(APPEND options --release ${release})
      endif()
      if(NOT hiss STREQUAL "0")
        list(APPEND options --hiss ${hiss})
      endif()
      _audio_speech(Global_${who}_Snd_${suffix}.ogg "[[${phonemes}]]" VOICES ${us} ${pitch} ${AUDIO_SOUND_RANGE} ${speed}
                    OPTIONS ${options})
      _audio_list_voice(Global_${who}_Snd_${suffix}.ogg ${who} sound)
    endif()
  endforeach()
  _audio_speech(Global_${who}_Ltr_Zed.ogg Z VOICES ${uk} ${pitch} ${range} ${speed})
  _audio_list_voice(Global_${who}_Ltr_Zed.ogg ${who} name)
endforeach()

# ---- voice lines -------------------------------------------------------------------
# lines.txt: "NAME SPEAKER[+SPEAKER...] WORDS"; then the words of the word and
# ball machines (TW_DS_<Word>, PW_DS_<picture>) from the curriculum, said by
# their host, unless lines.txt says them already.
set(_said)
function(_audio_line name speakers text)
  set(voices)
  string(REPLACE "+" ";" who "${speakers}")
  foreach(w IN LISTS who)
    if(NOT DEFINED _voice_${w})
      message(FATAL_ERROR "${AUDIO_SRC}/lines.txt: ${name}: no speaker '${w}' in speakers.txt")
    endif()
    list(GET _voice_${w} 0 us)
    list(GET _voice_${w} 2 pitch)
    list(GET _voice_${w} 3 range)
    list(GET _voice_${w} 4 speed)
    list(APPEND voices ${us} ${pitch} ${range} ${speed})
  endforeach()
  _audio_speech(${name}.ogg "${text}" VOICES ${voices})
  set(AUDIO_FILES ${AUDIO_FILES} PARENT_SCOPE)
endfunction()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${AUDIO_SRC}/lines.txt)
file(STRINGS ${AUDIO_SRC}/lines.txt _lines ENCODING UTF-8)
set(_n 0)
foreach(line IN LISTS _lines)
  math(EXPR _n "${_n} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z0-9_]+)[ \t]+([A-Za-z+]+)[ \t]+(.+)$")
    message(FATAL_ERROR "${AUDIO_SRC}/lines.txt:${_n}: expected 'NAME SPEAKER WORDS'")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(speakers ${CMAKE_MATCH_2})
  set(text "${CMAKE_MATCH_3}")
  if(name IN_LIST _said)
    message(FATAL_ERROR "${AUDIO_SRC}/lines.txt:${_n}: ${name} is said twice")
  endif()
  list(APPEND _said ${name})
  _audio_line(${name} ${speakers} "${text}")
  _audio_list_voice(${name}.ogg ${speakers} line)
endforeach()

get_filename_component(_curriculum ${AUDIO_SRC}/../curriculum ABSOLUTE)
get_property(_depends DIRECTORY PROPERTY CMAKE_CONFIGURE_DEPENDS)
foreach(table IN ITEMS ${_curriculum}/Thumpwick.txt ${_curriculum}/PinwhirlImages.txt)
  if(NOT table IN_LIST _depends)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  endif()
endforeach()
set(_words rat pig)
file(STRINGS ${_curriculum}/Thumpwick.txt _rows REGEX "^[ \t]*sublevel[ \t]")
foreach(row IN LISTS _rows)
  string(REGEX REPLACE "#.*" "" row "${row}")
  string(REGEX REPLACE "[ \t]+" ";" row "${row}")
  list(REMOVE_ITEM row sublevel "")
  list(APPEND _words ${row})
endforeach()
list(REMOVE_DUPLICATES _words)
set(_pictures)
file(STRINGS ${_curriculum}/PinwhirlImages.txt _rows REGEX "^[ \t]*[A-Z][ \t]")
foreach(row IN LISTS _rows)
  string(REGEX REPLACE "#.*" "" row "${row}")
  string(REGEX REPLACE "[ \t]+" ";" row "${row}")
  list(REMOVE_AT row 0)
  list(REMOVE_ITEM row "")
  list(APPEND _pictures ${row})
endforeach()
list(REMOVE_DUPLICATES _pictures)
foreach(word IN LISTS _words)
  string(SUBSTRING ${word} 0 1 first)
  string(SUBSTRING ${word} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(name TW_DS_${first}${rest})
  if(NOT name IN_LIST _said)
    _audio_line(${name} Fennet "${word}")
    _audio_list_voice(${name}.ogg Fennet line)
  endif()
endforeach()
foreach(picture IN LISTS _pictures)
  if(NOT PW_DS_${picture} IN_LIST _said)
    _audio_line(PW_DS_${picture} Fennet "${picture}")
    _audio_list_voice(PW_DS_${picture}.ogg Fennet line)
  endif()
endforeach()
file(CONFIGURE OUTPUT ${AUDIO_VOICE_LIST} CONTENT "${_voice_list}" @ONLY)
_audio_speech_batches()

# ---- sound effects ---------------------------------------------------------------
# Each synthesised by sox, then levelled by mkvoice to one loudness (the
# effect keeps its own ends).
content_read_table(${AUDIO_SRC}/effects.txt _effect)
# A looping sound ("loop S" after its name) is folded into a loop of S seconds.
foreach(n IN LISTS _effect)
  list(GET _effect_${n} 0 name)
  list(SUBLIST _effect_${n} 1 -1 effects)
  set(loop)
  list(GET effects 0 first)
  if(first STREQUAL "loop")
    list(GET effects 1 seconds)
    set(loop --loop ${seconds})
    list(SUBLIST effects 2 -1 effects)
  endif()
  set(wav ${AUDIO_WORK}/wav/${name}.wav)
  _audio_file(${name}
    COMMAND ${SOX} -V1 -n -r ${AUDIO_RATE} -c 1 -b 16 ${wav} ${effects}
    COMMAND mkvoice --keep-ends --level ${AUDIO_EFFECT_LEVEL} ${loop} ${wav} ${AUDIO_OUT}/${name}
    MORE mkvoice)
endforeach()

# ---- tunes and letter songs --------------------------------------------------------
content_read_table(${AUDIO_SRC}/tunes.txt _tune)
set(_song_steps5)
foreach(n IN LISTS _tune)
  list(GET _tune_${n} 0 kind)
  if(kind STREQUAL "tune")
    list(GET _tune_${n} 1 name)
    list(GET _tune_${n} 2 tempo)
    list(SUBLIST _tune_${n} 3 -1 notes)
    _audio_tune(${name} ${tempo} ${notes})
  elseif(kind STREQUAL "song-singer")
    list(GET _tune_${n} 1 _song_singer)
  elseif(kind STREQUAL "song-steps-5")
    list(SUBLIST _tune_${n} 1 -1 _song_steps5)
  elseif(kind STREQUAL "song-voice")
    list(GET _tune_${n} 1 _song_voice)
  elseif(kind STREQUAL "song-octaves-below")
    list(GET _tune_${n} 1 _song_octaves_below)
  elseif(kind STREQUAL "song-tempo")
    list(GET _tune_${n} 1 _song_tempo)
  elseif(kind STREQUAL "song")
    list(GET _tune_${n} 1 steps)
    list(SUBLIST _tune_${n} 2 -1 _song_notes_${steps})
  else()
    message(FATAL_ERROR "${AUDIO_SRC}/tunes.txt:${n}: unknown line '${kind}'")
  endif()
endforeach()

# The two song tunes (four and five steps), shared by every song.
foreach(steps 4 5)
  set(work ${AUDIO_WORK}/wav/song${steps})
  set(_song_tune_${steps} ${work}.tune.wav)
  _audio_tune_commands(commands beats ${work} ${work}.tune.wav ${_song_tempo} "${_song_notes_${steps}}" 0.5 0.4)
  string(REPLACE ";" " " text "${commands}")
  file(CONFIGURE OUTPUT ${work}.recipe.txt CONTENT "${text}\n" @ONLY)
  add_custom_command(OUTPUT ${work}.tune.wav ${commands}
    DEPENDS ${work}.recipe.txt ${AUDIO_FOLDERS}
    VERBATIM)
endforeach()

# The MIDI number of a note name (C4 = 60; C#4, Db4 ...).
function(_audio_midi note out)
  if(NOT note MATCHES "^([A-G])([#b]?)(-?[0-9])$")
    message(FATAL_ERROR "${AUDIO_SRC}/tunes.txt: '${note}' is not a note")
  endif()
  set(steps C 0 D 2 E 4 F 5 G 7 A 9 B 11)
  list(FIND steps ${CMAKE_MATCH_1} at)
  math(EXPR at "${at} + 1")
  list(GET steps ${at} step)
  set(shift 0)
  if(CMAKE_MATCH_2 STREQUAL "#")
    set(shift 1)
  elseif(CMAKE_MATCH_2 STREQUAL "b")
    set(shift -1)
  endif()
  math(EXPR midi "(${CMAKE_MATCH_3} + 1) * 12 + ${step} + ${shift}")
  set(${out} ${midi} PARENT_SCOPE)
endfunction()

# A letter song: the singer says the letter's name once, on one pitch, and
# mkvoice tunes it to the singer's note (song-voice); each step of the tune
# gets a copy, trimmed and padded to start on its beat (padded before the
# pitch shift, which works at a rate of its own) and shifted from that note to
# the beat's melody note, some octaves down (song-octaves-below); the copies
# are mixed over the tune. The list of the sung steps (step file, onset in
# samples, MIDI note) is for the checks of the built data.
set(AUDIO_SONG_LIST ${AUDIO_WORK}/songs.txt)
set(_song_list "# Every sung step of the letter songs: song step-file onset-samples midi-note\n")
function(_audio_song name letter voice)
  set(steps 4)
  if(letter IN_LIST _song_steps5)
    set(steps 5)
  endif()
  list(SUBLIST _song_notes_${steps} 0 ${steps} melody)
  list(GET _voice_${_song_singer} 2 pitch)
  list(GET _voice_${_song_singer} 4 speed)
  _audio_midi(${_song_voice} voice_midi)
  set(said ${AUDIO_WORK}/wav/${name}.said.wav)
  set(voice_wav ${AUDIO_WORK}/wav/${name}.voice.wav)
  # Said without the sentence's falling pitch, so every sung step holds its note.
  set(commands
    COMMAND ${ESPEAK_NG} -m -v ${voice} -p ${pitch} -s ${speed} -w ${said} "<prosody range='0'>${letter}</prosody>"
    COMMAND mkvoice --keep-ends --tune-midi ${voice_midi} ${said} ${voice_wav})
  set(mix)
  set(i 0)
  foreach(note IN LISTS melody)
    string(REGEX REPLACE "/.*" "" note ${note})
    _audio_midi(${note} midi)
    math(EXPR sung "${midi} - 12 * ${_song_octaves_below}")
    math(EXPR cents "(${sung} - ${voice_midi}) * 100")
    math(EXPR onset "${i} * 60 * ${AUDIO_RATE} / ${_song_tempo}")
    set(step_wav ${AUDIO_WORK}/wav/${name}.step${i}.wav)
    list(APPEND commands COMMAND ${SOX} ${voice_wav} ${step_wav}
         silence 1 0.005 0.5% reverse silence 1 0.01 0.5% reverse pad ${onset}s pitch ${cents})
    list(APPEND mix -v 0.6 ${step_wav})
    string(APPEND _song_list "${name} ${step_wav} ${onset} ${sung}\n")
    math(EXPR i "${i} + 1")
  endforeach()
  list(APPEND commands COMMAND ${SOX} -G -m -v 0.45 ${_song_tune_${steps}} ${mix}
       -r ${AUDIO_RATE} -c 1 ${AUDIO_OUT}/${name} norm -2 fade h 0.005 -0 0.3)
  _audio_file(${name} ${commands} MORE ${_song_tune_${steps}} mkvoice)
  set(AUDIO_FILES ${AUDIO_FILES} PARENT_SCOPE)
  set(_song_list "${_song_list}" PARENT_SCOPE)
endfunction()

list(GET _voice_${_song_singer} 0 _song_us)
list(GET _voice_${_song_singer} 1 _song_uk)
foreach(l IN LISTS _letter)
  list(GET _letter_${l} 0 letter)
  _audio_song(Music_ZORVA_${letter}.ogg ${letter} ${_song_us})
  if(NOT letter STREQUAL "Z")
    _audio_song(${AUDIO_UK}/Music_ZORVA_${letter}.ogg ${letter} ${_song_uk})
  endif()
endforeach()
_audio_song(Music_ZORVA_Zed.ogg Z ${_song_uk})
file(CONFIGURE OUTPUT ${AUDIO_SONG_LIST} CONTENT "${_song_list}" @ONLY)
